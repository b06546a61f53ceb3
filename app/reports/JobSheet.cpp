/*
 * Prints one job-day as a portrait sheet. printJobSheet fills a DiarySheet keyed on DIA:DiaryID
 * with the id as its one range value. runDiarySheet then calls open with the job it has read,
 * which sets the title header and the footer. It also calls detail, which returns the six boxed
 * bands from jobDetail: job facts, customer, addresses, special instructions, tick boxes, and
 * times with trucks, drivers and crew.
 */
#include "reports/JobSheet.h"

#include "reports/DiarySheetRun.h"
#include "reports/SheetLayout.h"
#include "tables/Tables.h"

namespace hal::app {

namespace {

using S = BandComposer;
constexpr int kPad = 80;       // inside a section's box
constexpr int kSpacing = 120;  // between sections
constexpr int kLabel = 1500;

// Closes a section: the box around what was placed, and room before the next.
report::Band boxed(BandComposer& b, int width, int contentBottom)
{
    // The box runs from the band's top to the content plus padding, and reach leaves kSpacing
    // blank below it. Content ending at 900 gives a box 980 high and a band 1100 high. take()
    // empties the composer for the next section.
    const int bottom = contentBottom + kPad;
    b.box(QRect(0, 0, width, bottom));
    b.reach(bottom + kSpacing);
    return b.take();
}

std::vector<report::Band> jobDetail(const store::Record& r, int width, const QStringList& captions)
{
    std::vector<report::Band> bands;
    // For a width of 7000: inner is 6840 and half is 3420. The left column starts at 80 and is
    // 3340 wide; the right column starts at 3500 and is 3420 wide, ending 80 short of the box
    // edge.
    const int inner = width - 2 * kPad;
    const int half = inner / 2;
    const int x0 = kPad;
    const int x1 = kPad + half;
    {
        BandComposer b;
        // left and right track each column's next y separately; a section closes at the taller of
        // the two.
        int left = kPad, right = kPad;
        left += b.labelled(x0, left, half - kPad, QStringLiteral("Type:"), kLabel, r.text(DIA::Type), S::Bold);
        left += b.labelled(x0, left, half - kPad, QStringLiteral("Reference:"), kLabel, r.text(DIA::Reference));
        left += b.labelled(x0, left, half - kPad, QStringLiteral("Date:"), kLabel, dayMonthYear(int(r.num(DIA::Date))));
        right += b.labelled(x1, right, half, QStringLiteral("Volume:"), kLabel, QString::number(r.num(DIA::Volume)));
        if (r.num(DIA::Storage) != 0)
            right += b.text(x1, right, half, QStringLiteral("[STORAGE]"), S::Bold);
        right += b.text(x1, right, half, r.text(DIA::Status));
        bands.push_back(boxed(b, width, std::max(left, right)));
    }
    {
        BandComposer b;
        int y = kPad;
        y += b.labelled(x0, y, inner, QStringLiteral("Customer Name:"), kLabel, plainLines(r.text(DIA::CustomerName)),
                        S::Bold);
        // The customer name spans the full inner width; both columns then start below it.
        int left = y, right = y;
        left += b.labelled(x0, left, half - kPad, QStringLiteral("Home:"), kLabel, r.text(DIA::CustomerHomeNo));
        left += b.labelled(x0, left, half - kPad, QStringLiteral("Work:"), kLabel, r.text(DIA::CustomerWorkNo));
        right += b.labelled(x1, right, half, QStringLiteral("Email:"), 800, r.text(DIA::CustomerEmail));
        bands.push_back(boxed(b, width, std::max(left, right)));
    }
    {
        BandComposer b;
        int left = kPad, right = kPad;
        left += b.text(x0, left, half - kPad, QStringLiteral("Loading Address:"), S::Label);
        left += b.text(x0, left, half - kPad, plainLines(r.text(DIA::LoadingAddress)));
        right += b.text(x1, right, half, QStringLiteral("Unloading Address:"), S::Label);
        right += b.text(x1, right, half, plainLines(r.text(DIA::UnloadingAddress)));
        bands.push_back(boxed(b, width, std::max(left, right)));
    }
    {
        BandComposer b;
        int y = kPad;
        y += b.text(x0, y, inner, QStringLiteral("Special Instructions:"), S::Label);
        y += b.text(x0, y, inner, plainLines(r.text(DIA::SpecialInstruction)));
        bands.push_back(boxed(b, width, y));
    }
    {
        BandComposer b;
        // tickBoxGrid returns the height used below kPad, so kPad is added back to get the content
        // bottom. With two columns, boxes 1 to 10 go on the left and 11 to 20 on the right.
        const int y = kPad + tickBoxGrid(b, x0, kPad, inner, 2, captions, tickedBoxes(r), S::Plain);
        bands.push_back(boxed(b, width, y));
    }
    {
        BandComposer b;
        int left = kPad, right = kPad;
        left += b.labelled(x0, left, half - kPad, QStringLiteral("Depot:"), kLabel,
                           twelveHourTime(int(r.num(DIA::DepotTime))), S::Bold);
        left += b.labelled(x0, left, half - kPad, QStringLiteral("Site:"), kLabel,
                           twelveHourTime(int(r.num(DIA::SiteTime))), S::Bold);
        left += b.text(x0, left, half - kPad, r.text(DIA::BoxRunType));
        // Joined one per line, then trimmed: empty second and third slots leave no blank lines at
        // the end, but an empty slot between two filled ones stays as a blank line.
        QStringList trucks, drivers;
        for (int n = 1; n <= 3; ++n) {
            trucks << r.text(DIA::truckRegNo(n));
            drivers << r.text(DIA::driver(n));
        }
        right += b.labelled(x1, right, half, QStringLiteral("Trucks:"), 1000, trucks.join(QLatin1Char('\n')).trimmed(),
                            S::Bold);
        right += b.labelled(x1, right, half, QStringLiteral("Drivers:"), 1000,
                            drivers.join(QLatin1Char('\n')).trimmed(), S::Bold);
        const qint64 crew = r.num(DIA::CrewNumber);
        // A crew number of 0 prints no number.
        right += b.labelled(x1, right, half, QStringLiteral("Crew:"), 1000, crew ? QString::number(crew) : QString());
        // The crew names sit under the crew number, indented by the 1000 label width.
        right += b.text(x1 + 1000, right, half - 1000, plainLines(r.text(DIA::CrewNames)));
        bands.push_back(boxed(b, width, std::max(left, right)));
    }
    return bands;
}

}  // namespace

QString jobSheetTitle(const store::Record& job)
{
    QString title = QStringLiteral("Job Sheet for ") + dayMonthYear(int(job.num(DIA::Date))) + QStringLiteral(" - ")
                    + job.text(DIA::CustomerName) + QStringLiteral(" - Ref: ") + job.text(DIA::Reference);
    title = reportTitle(title);
    // The title is cut to 100 characters first, then characters are replaced one for one, so the
    // length stays the same and line breaks in the customer name become spaces.
    for (QChar& c : title)
        if (c.unicode() < 32 || c.unicode() >= 192)
            c = QLatin1Char(' ');
    return title;
}

ui::Response printJobSheet(DiaryData& data, int diaryId, QWidget* parent)
{
    DiarySheet sheet;
    sheet.windowName = QStringLiteral("JobSheet");
    sheet.userText = QStringLiteral("Diary");
    sheet.layout = portraitLayout();
    sheet.key = DIA::ByDiaryID;
    sheet.fixed = {data::RangeValue::literal(QString::number(diaryId))};
    // Width and captions are worked out once before the run and captured by value, so every
    // job-day of the run uses the same ones.
    const int width = contentWidth(sheet.layout);
    const QStringList captions = tickCaptions(data, true);
    sheet.detail = [width, captions](const store::Record& r) { return jobDetail(r, width, captions); };
    sheet.open = [width](report::ReportLayout& layout, const store::Record& job) {
        layout.pageHeader = titleBand(width, jobSheetTitle(job));
        layout.pageFooter = footerBand(width);
    };
    return runDiarySheet(data, sheet, parent);
}

}  // namespace hal::app
