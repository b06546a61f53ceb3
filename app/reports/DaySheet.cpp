/*
 * Builds the day sheet. dayColumns fixes seven landscape columns, and dayDetail lays out one job
 * in three stacked blocks: the main row, the instructions beside the tick-box grid, then times,
 * trucks with drivers, and crew, closed by a rule. daySheetTitle names the sheet after the day and
 * the selected type. printDaySheet gathers these into a DiarySheet, lets the clash tally and the
 * storage flag decide which of the day's jobs are kept, and hands it to runDiarySheet.
 */
#include "reports/DaySheet.h"

#include "diary/ClashChecks.h"
#include "diary/DayRowFormat.h"
#include "reports/DiarySheetRun.h"
#include "reports/SheetLayout.h"
#include "startup/Globals.h"
#include "tables/Tables.h"

namespace hal::app {

namespace {

enum Column { Type, Customer, Phone, Loading, Unloading, Volume, Reference };

SheetColumns dayColumns(int end)
{
    return SheetColumns({{"Type", 0},
                         {"Customer Name", 1100},
                         {"Home/Work/Email", 3000},
                         {"Loading Address", 4900},
                         {"Unloading Address", 7000},
                         {"Vol", 9100},
                         {"Reference", 9700}},
                        end);
}

// y is the top of the next block; each block adds its tallest part plus one gap.
std::vector<report::Band> dayDetail(const store::Record& r, const SheetColumns& c, const QStringList& captions)
{
    using S = BandComposer;
    BandComposer b;
    const int gap = 60;
    int y = gap;
    auto col = [&](int column, const QString& text, S::Style style = S::Plain, int align = 0) {
        return b.text(c.left(column), y, c.width(column) - gap, text, style, align);
    };
    int h = 0;
    {
        QString type = r.text(DIA::Type);
        // A storage job gets "[S]" on a second line under its type.
        if (r.num(DIA::Storage) != 0)
            type += QStringLiteral("\n[S]");
        h = std::max(h, col(Type, type, S::Bold));
        h = std::max(h, col(Customer, plainLines(r.text(DIA::CustomerName)), S::Bold));
        h = std::max(h, col(Phone, r.text(DIA::CustomerHomeNo) + QLatin1Char('\n') + r.text(DIA::CustomerWorkNo)
                                       + QLatin1Char('\n') + r.text(DIA::CustomerEmail)));
        h = std::max(h, col(Loading, plainLines(r.text(DIA::LoadingAddress))));
        h = std::max(h, col(Unloading, plainLines(r.text(DIA::UnloadingAddress))));
        // The volume is padded to eleven characters and the cell is right-aligned.
        h = std::max(h, col(Volume, QString::number(r.num(DIA::Volume)).rightJustified(11), S::Plain,
                            Qt::AlignRight | Qt::AlignTop));
        h = std::max(h, col(Reference, r.text(DIA::Reference) + QLatin1Char('\n') + r.text(DIA::Status)));
    }
    y += h + gap;

    // Instructions on the left, the tick boxes on the right.
    const int split = c.left(Loading);
    const int instructions = b.labelled(0, y, split - gap, QStringLiteral("Special Instructions:"), 1500,
                                        plainLines(r.text(DIA::SpecialInstruction)));
    // The grid gets each box's caption and its ticked state from tickedBoxes; the block is as tall
    // as the taller side.
    const int ticks = tickBoxGrid(b, split, y, c.end - split, 10, captions, tickedBoxes(r), S::Small);
    y += std::max(instructions, ticks) + gap;

    // Times, trucks and drivers, crew.
    h = b.labelled(0, y, c.left(Phone) - gap, QStringLiteral("Depot Time:"), 800,
                   systemShortTime(int(r.num(DIA::DepotTime))));
    // Each labelled line starts at y + h, so the site time stacks under the depot time.
    h += b.labelled(0, y + h, c.left(Phone) - gap, QStringLiteral("Site Time:"), 800,
                    systemShortTime(int(r.num(DIA::SiteTime))));
    if (!r.text(DIA::BoxRunType).isEmpty())
        h += b.text(0, y + h, c.left(Phone) - gap, r.text(DIA::BoxRunType));
    // The Phone-to-Volume span is split equally among the three trucks: with edges 3000 and 9100
    // each slot is 6100 / 3 = 2033 wide.
    const int slot = (c.left(Volume) - c.left(Phone)) / 3;
    for (int n = 1; n <= 3; ++n) {
        const int x = c.left(Phone) + (n - 1) * slot;
        int used =
            b.labelled(x, y, slot - gap, QStringLiteral("Truck %1:").arg(n), 700, r.text(DIA::truckRegNo(n)), S::Bold);
        used += b.labelled(x, y + used, slot - gap, QStringLiteral("Driver %1:").arg(n), 700, r.text(DIA::driver(n)),
                           S::Bold);
        h = std::max(h, used);
    }
    // A crew of 0 prints an empty value beside its label.
    const qint64 crew = r.num(DIA::CrewNumber);
    int crewUsed = b.labelled(c.left(Volume), y, c.end - c.left(Volume), QStringLiteral("No. Crew:"), 800,
                              crew ? QString::number(crew) : QString());
    crewUsed += b.text(c.left(Volume), y + crewUsed, c.end - c.left(Volume), plainLines(r.text(DIA::CrewNames)));
    h = std::max(h, crewUsed);
    y += h + gap;
    b.line(y, 0, c.end, 15);
    // A job's detail is one band.
    return {b.take()};
}

}  // namespace

QString daySheetTitle(int day, const QString& type, const Globals& g, bool storageOnly)
{
    QString title = QStringLiteral("Diary for ") + dayCaption(day);
    const QString t = store::fitText(type, 0);
    // Matched by exact comparison with the fitted type. A built-in name is checked first, so a
    // user type named "Removal" still gets "(Removals)".
    static const std::pair<const char*, const char*> builtIn[] = {
        {"All", " (All entries)"}, {"Box Run", " (Box Runs)"}, {"Pack Up", " (Pack Ups)"}, {"Removal", " (Removals)"}};
    bool matched = false;
    for (const auto& [name, suffix] : builtIn)
        if (!matched && t == QLatin1String(name)) {
            title += QLatin1String(suffix);
            matched = true;
        }
    // User types are tried only when no built-in name matched, and the first match wins.
    for (int n = 1; n <= 3 && !matched; ++n) {
        const QString user = store::fitText(g.userTypes[size_t(n - 1)], 0);
        if (!user.isEmpty() && t == user) {
            // A user type without a tab name shows the type itself, as its tab does.
            const QString tab = store::fitText(g.userTypeTabNames[size_t(n - 1)], 0);
            title += QStringLiteral(" (") + (tab.isEmpty() ? user : tab) + QLatin1Char(')');
            matched = true;
        }
    }
    // "Clash" is checked last, so a user type with that name shows its own tab name instead.
    if (!matched && t == QLatin1String("Clash"))
        title += QStringLiteral(" (Clashes)");
    if (storageOnly)
        title += QStringLiteral(" - Storage Only");
    return reportTitle(title);
}

report::ReportLayout daySheetLayout(const QString& title)
{
    report::ReportLayout layout = landscapeLayout();
    const SheetColumns columns = dayColumns(contentWidth(layout));
    layout.pageHeader = titleBand(columns.end, title, columns.titles);
    layout.pageFooter = footerBand(columns.end);
    return layout;
}

std::vector<report::Band> daySheetDetail(const store::Record& job, const QStringList& captions)
{
    // Static, so the columns are computed once, on the first call; daySheetLayout recomputes them
    // on every call.
    static const SheetColumns columns = dayColumns(contentWidth(landscapeLayout()));
    return dayDetail(job, columns, captions);
}

ui::Response printDaySheet(DiaryData& data, const ClashChecks& tally, bool storageOnly, QWidget* parent)
{
    const Globals& g = globals();
    DiarySheet sheet;
    sheet.windowName = QStringLiteral("DaySheet");
    sheet.userText = QStringLiteral("Diary");
    sheet.key = DIA::ByDateTypeCusName;
    sheet.fixed = {data::RangeValue::variable(QStringLiteral("GLO:Date"))};
    // 'All' and 'Clash' take every type; on the clash tab, validate then keeps only the jobs the
    // tally marks.
    sheet.filter = filterFor(QStringLiteral("DIA:Type = GLO:Type OR GLO:Type = 'All' OR GLO:Type = 'Clash'"));
    const bool clashTab = g.type == QLatin1String("Clash");
    // tally is captured by reference; the lambda runs inside runDiarySheet, before this function
    // returns, so the reference stays valid.
    sheet.validate = [&tally, clashTab, storageOnly](const store::Record& r) {
        return keepDayRow(tally.mark(r), clashTab, storageOnly, r.num(DIA::Storage) != 0) ? report::Verdict::Accept
                                                                                          : report::Verdict::Skip;
    };
    // false asks for the short captions.
    const QStringList captions = tickCaptions(data, false);
    sheet.detail = [captions](const store::Record& r) { return daySheetDetail(r, captions); };
    const QString title = daySheetTitle(g.date, g.type, g, storageOnly);
    // The footer's stamp is the time the report opens.
    sheet.open = [title](report::ReportLayout& layout, const store::Record&) { layout = daySheetLayout(title); };
    return runDiarySheet(data, sheet, parent);
}

}  // namespace hal::app
