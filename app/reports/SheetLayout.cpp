/*
 * Shared helpers for the sheets. The date and time functions turn the store's day and time numbers
 * into text: the C locale for the fixed forms, the system locale for the footer stamp, and an
 * empty string for an invalid value. BandComposer gathers page items into one band and keeps the
 * band's height at the lowest bottom reached. It measures wrapped text with QFontMetrics on a font
 * sized the way the renderer sizes it. titleBand, footerBand and tickBoxGrid build on it.
 */
#include "reports/SheetLayout.h"

#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "store/Record.h"

#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <algorithm>

namespace hal::app {

using report::Band;
using report::PageItem;

namespace {
constexpr int kAlignLeftTop = Qt::AlignLeft | Qt::AlignTop;
constexpr int kShade = 0xEEEEEE;

// The renderer draws a text at its point size converted to page units (1/1000 inch).
QFont qtFont(const report::Font& f)
{
    QFont font(f.family);
    // Points become page units at 1000/72 each: 9 points gives a pixel size of 125, 14 points
    // gives 194. The size is at least 1, so a tiny size never gives zero.
    font.setPixelSize(std::max(1, f.points * 1000 / 72));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}
}  // namespace

QString shortWeekdayName(int day)
{
    static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The table starts on Sunday, so weekdayOfDay must give 0 for Sunday through 6 for Saturday.
    return QString::fromLatin1(names[store::weekdayOfDay(day)]);
}

QString dayMonthYear(int day)
{
    const QDate d = store::dateOfDay(day);
    // The C locale keeps the digits and separators the same whatever the machine's settings.
    return d.isValid() ? QLocale::c().toString(d, QStringLiteral("dd/MM/yyyy")) : QString();
}

QString twelveHourTime(int time)
{
    const QTime t = store::timeOfNumber(time);
    return t.isValid() ? QLocale::c().toString(t, QStringLiteral("h:mmAP")) : QString();
}

QString systemShortDate(int day)
{
    const QDate d = store::dateOfDay(day);
    return d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString();
}

QString systemShortTime(int time)
{
    const QTime t = store::timeOfNumber(time);
    return t.isValid() ? QLocale::system().toString(t, QLocale::ShortFormat) : QString();
}

QString versionString()
{
    const Globals& g = globals();
    return (store::fitText(g.productName, 0) + QStringLiteral(" v.") + store::fitText(g.version, 0)).left(50);
}

QString reportTitle(const QString& title) { return title.left(100); }

QString plainLines(QString text)
{
    // Pairs go first, so CR LF becomes one break; a lone CR left after that becomes a break too.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

SheetColumns::SheetColumns(std::initializer_list<std::pair<const char*, int>> captionsAndLefts, int end) : end(end)
{
    for (const auto& [caption, left] : captionsAndLefts)
        titles.push_back({QString::fromLatin1(caption), left, 0});
    for (size_t i = 0; i < titles.size(); ++i)
        titles[i].width = (i + 1 < titles.size() ? titles[i + 1].left : end) - titles[i].left;
}

report::ReportLayout portraitLayout()
{
    report::ReportLayout l;
    l.pageSize = report::kA4;
    // Only the left margin is set beside top and bottom; contentWidth subtracts it twice, as if
    // the right margin matched it.
    l.left = l.top = l.bottom = kMargin;
    return l;
}

report::ReportLayout landscapeLayout()
{
    report::ReportLayout l = portraitLayout();
    l.pageSize = report::kA4.transposed();
    return l;
}

// ---- Band composer ------------------------------------------------------------------------

report::Font BandComposer::font(Style style)
{
    report::Font f;
    switch (style) {
    case Plain: f.points = 9; break;
    case Label:
        f.points = 8;
        f.bold = true;
        break;
    case Bold:
        f.points = 9;
        f.bold = true;
        break;
    case Small: f.points = 7; break;
    case Big:
        f.points = 14;
        f.bold = true;
        break;
    }
    return f;
}

int BandComposer::lineHeight(Style style) { return QFontMetrics(qtFont(font(style))).lineSpacing() + 10; }

int BandComposer::measure(const QString& text, int width, Style style)
{
    // An empty text still takes one line, so a blank field keeps its row.
    if (text.isEmpty())
        return lineHeight(style);
    const QFontMetrics fm(qtFont(font(style)));
    // The very tall rectangle leaves the height unbounded, so only the width limits the wrapping.
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 24), kAlignLeftTop | Qt::TextWordWrap, text);
    // The PDF and the printer lay text out at their own resolutions; a little room spare keeps
    // the last line of a wrapped text from being clipped on any of them.
    return std::max(r.height(), fm.lineSpacing()) * 21 / 20 + 10;
}

int BandComposer::text(int x, int y, int width, const QString& value, Style style, int align)
{
    const int h = measure(value, width, style);
    PageItem item = PageItem::textAt(QRect(x, y, width, h), value);
    item.font = font(style);
    item.align = align ? align : kAlignLeftTop;
    if (style == Label)
        item.colour = 0x404040;
    m_band.items.push_back(std::move(item));
    reach(y + h);
    return h;
}

int BandComposer::labelled(int x, int y, int width, const QString& label, int labelWidth, const QString& value,
                           Style valueStyle)
{
    const int a = text(x, y, labelWidth, label, Label);
    // The value width is held at 1 or more, so a label wider than the column still leaves a valid
    // rectangle.
    const int b = text(x + labelWidth, y, std::max(1, width - labelWidth), value, valueStyle);
    return std::max(a, b);
}

int BandComposer::tickBox(int x, int y, int width, const QString& caption, bool ticked, Style style)
{
    // The box side is the line height less 30, at most 130. The box is drawn 15 below the top, the
    // caption starts 50 to its right, and the row is at least the side plus 30 high.
    const int side = std::min(lineHeight(style) - 30, 130);
    m_band.items.push_back(PageItem::check(QRect(x, y + 15, side, side), ticked));
    const int h = text(x + side + 50, y, std::max(1, width - side - 50), caption, style);
    reach(y + std::max(h, side + 30));
    return std::max(h, side + 30);
}

void BandComposer::box(const QRect& rect, int fill)
{
    m_band.items.push_back(PageItem::box(rect, fill));
    // QRect::bottom() is top + height - 1, so adding 1 reaches the box's lower edge.
    reach(rect.bottom() + 1);
}

void BandComposer::line(int y, int x1, int x2, int penWidth)
{
    m_band.items.push_back(PageItem::line(QPoint(x1, y), QPoint(x2, y), penWidth));
    reach(y + penWidth);
}

void BandComposer::reach(int height) { m_band.height = std::max(m_band.height, height); }

Band BandComposer::take()
{
    Band out = std::move(m_band);
    m_band = Band{};
    return out;
}

int tickBoxGrid(BandComposer& band, int x, int y, int width, int columns, const QStringList& captions,
                const std::vector<bool>& ticked, BandComposer::Style style)
{
    const int cell = width / columns;
    // Rows are twenty divided by the columns, rounded up. With 2 columns there are 10 rows and box
    // n = col * 10 + row, so column 0 holds boxes 0 to 9. With 3 columns there are 7 rows, and n =
    // 20 in the last cell is skipped.
    const int rows = (20 + columns - 1) / columns;
    int top = y;
    // Down the columns, so that the boxes read in number order as the crew expects.
    for (int row = 0; row < rows; ++row) {
        int rowHeight = 0;
        for (int col = 0; col < columns; ++col) {
            const int n = col * rows + row;
            if (n >= 20)
                continue;
            // A missing caption prints empty, and a ticked list shorter than n leaves the box
            // unticked; 60 is kept clear at each cell's right.
            rowHeight = std::max(rowHeight, band.tickBox(x + col * cell, top, cell - 60, captions.value(n),
                                                         n < int(ticked.size()) && ticked[size_t(n)], style));
        }
        top += rowHeight;
    }
    return top - y;
}

// ---- Page furniture -------------------------------------------------------------------------

Band titleBand(int width, const QString& title, const std::vector<ColumnTitle>& columns)
{
    BandComposer b;
    int y = 0;
    y += b.text(0, y, width, globals().companyName.left(100), BandComposer::Bold);
    y += b.text(0, y, width, title, BandComposer::Big);
    y += 60;
    if (!columns.empty()) {
        const int h = BandComposer::lineHeight(BandComposer::Label) + 40;
        b.box(QRect(0, y, width, h), kShade);
        for (const ColumnTitle& c : columns)
            b.text(c.left + 30, y + 20, c.width - 30, c.caption, BandComposer::Label);
        y += h;
    }
    b.reach(y + 60);
    return b.take();
}

Band footerBand(int width)
{
    BandComposer b;
    // The stamp is read once here, so every page footer shows the same printed time.
    const store::DayAndTime now = store::stampNow();
    b.line(0, 0, width, 8);
    const int y = 40;
    const QString printed =
        QStringLiteral("Printed: ") + systemShortDate(now.day) + QLatin1Char(' ') + systemShortTime(now.time);
    b.text(0, y, width / 3, printed, BandComposer::Small);
    Band band = b.take();
    PageItem page =
        report::pageNumberItem(QRect(width / 3, y, width / 3, BandComposer::lineHeight(BandComposer::Small)));
    page.font = BandComposer::font(BandComposer::Small);
    page.align = Qt::AlignHCenter | Qt::AlignTop;
    band.items.push_back(std::move(page));
    PageItem version = PageItem::textAt(
        QRect(2 * width / 3, y, width - 2 * width / 3, BandComposer::lineHeight(BandComposer::Small)), versionString());
    version.font = BandComposer::font(BandComposer::Small);
    version.align = Qt::AlignRight | Qt::AlignTop;
    band.items.push_back(std::move(version));
    // The page number and version items are added after take() without reach(), so the height is
    // set here to cover their line.
    band.height = y + BandComposer::lineHeight(BandComposer::Small);
    return band;
}

}  // namespace hal::app
