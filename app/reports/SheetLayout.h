#pragma once
// What the crews' sheets share: the date and time forms they print, the company and title lines
// at the top of each page, the "Printed:" / "Page" / version footer, and a band composer that
// sizes each band to its wrapped texts, so long addresses wrap onto more lines instead of being
// cut off.
#include "report/ReportBuilder.h"

#include <QString>
#include <QStringList>

namespace hal::app {

// ---- Dates and times as the sheets print them ---------------------------------------------

// "Mon", "Tue", ... by day number.
QString shortWeekdayName(int day);
// Day/month/year with two-digit day and month ("05/03/2026"); blank for no date.
QString dayMonthYear(int day);
// 12-hour "7:30AM"; blank for no time.
QString twelveHourTime(int time);
// The system's short date and time; blank for none.
QString systemShortDate(int day);
QString systemShortTime(int time);

// Product name + " v." + version, at most 50 characters.
QString versionString();

// Stored texts break their lines with carriage return and line feed; the page wants one break.
QString plainLines(QString text);

// Cuts `title` to the 100 characters a report title holds.
QString reportTitle(const QString& title);

// ---- Page furniture -----------------------------------------------------------------------

// Printable widths of the two page shapes the sheets use, in thousandths of an inch.
inline constexpr int kMargin = 400;
report::ReportLayout portraitLayout();
report::ReportLayout landscapeLayout();
inline int contentWidth(const report::ReportLayout& l) { return l.pageSize.width() - 2 * l.left; }

// The company line and the title, with `columns` (captions at the given left edges and widths)
// in a shaded box beneath when given. Set as the layout's page header.
struct ColumnTitle {
    QString caption;
    int left = 0;
    int width = 0;
};
// A sheet's columns: captions at left edges, each running to the next edge, the last to `end`.
struct SheetColumns {
    SheetColumns(std::initializer_list<std::pair<const char*, int>> captionsAndLefts, int end);
    int left(int i) const { return titles[size_t(i)].left; }
    int width(int i) const { return titles[size_t(i)].width; }
    int end = 0;
    std::vector<ColumnTitle> titles;
};
report::Band titleBand(int width, const QString& title, const std::vector<ColumnTitle>& columns = {});
// "Printed: <date> <time>", "Page N" and the version string, printed at the foot of every page.
// The stamp is taken now: a report calls this as it opens.
report::Band footerBand(int width);

// ---- Band composer --------------------------------------------------------------------------

// Builds one band whose height grows with what is placed in it. Texts wrap at word boundaries
// inside their width; the height they need is measured with the font the renderer uses.
class BandComposer {
public:
    enum Style { Plain, Label, Bold, Small, Big };

    // Places `text` at (x, y) in `width`, returns the height used.
    int text(int x, int y, int width, const QString& text, Style style = Plain, int align = 0);
    // A caption followed by a value on the same line; the value wraps under itself.
    int labelled(int x, int y, int width, const QString& label, int labelWidth, const QString& value,
                 Style valueStyle = Plain);
    // A tick box drawn as a box, ticked or not, with its caption to the right.
    int tickBox(int x, int y, int width, const QString& caption, bool ticked, Style style = Small);
    void box(const QRect& rect, int fill = -1);
    void line(int y, int x1, int x2, int penWidth = 10);
    // Makes the band at least `height` high.
    void reach(int height);

    int height() const { return m_band.height; }
    report::Band take();

    static int lineHeight(Style style);
    static int measure(const QString& text, int width, Style style);
    static report::Font font(Style style);

private:
    report::Band m_band;
};

// The twenty tick boxes of a job in `columns` columns, box n captioned `captions[n - 1]` and
// ticked when `ticked[n - 1]`; returns the height used.
int tickBoxGrid(BandComposer& band, int x, int y, int width, int columns, const QStringList& captions,
                const std::vector<bool>& ticked, BandComposer::Style style);

}  // namespace hal::app
