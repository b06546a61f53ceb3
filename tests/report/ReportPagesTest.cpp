// Reports as pages: bands placed on pages, page header and footer on each, page numbers, and the
// same pages written to PDF with their text extractable.
#include "ReportFixture.h"
#include "report/PageRenderer.h"
#include "report/ReportManager.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace hal;
using namespace hal::report;
using namespace hal::test;

namespace {

// The page header holds the title and a rule line. The page footer holds an empty "Printed" slot
// that tests fill at run time, plus the page number. The report footer is printed once, after the
// last detail.
ReportLayout jobsLayout()
{
    ReportLayout l;
    l.pageHeader.height = 400;
    l.pageHeader.items = {PageItem::textAt({0, 0, 4000, 300}, QStringLiteral("Jobs by name"), QStringLiteral("Title")),
                          PageItem::line({0, 350}, {7000, 350})};
    l.pageFooter.height = 300;
    l.pageFooter.items = {PageItem::textAt({0, 0, 3000, 250}, {}, QStringLiteral("Printed")),
                          pageNumberItem({5000, 0, 2000, 250})};
    l.footer.height = 300;
    l.footer.items = {PageItem::textAt({0, 0, 4000, 250}, QStringLiteral("End of report"))};
    return l;
}

// A detail is 250 high, with a name text and a checkbox named "Even".
Band detailBand()
{
    Band b;
    b.height = 250;
    b.items = {PageItem::textAt({0, 0, 3000, 250}, {}, QStringLiteral("Name")),
               PageItem::check({3500, 50, 150, 150}, false, QStringLiteral("Even"))};
    return b;
}

// Reads numbers from texts that start with "Page ". mid(5) drops the prefix, so "Page 3" gives 3,
// and a non-numeric remainder gives 0.
std::vector<int> pageNumbersOf(const Pages& pages)
{
    std::vector<int> numbers;
    for (const Page& p : pages)
        for (const QString& t : p.texts())
            if (t.startsWith(QStringLiteral("Page ")))
                numbers.push_back(t.mid(5).toInt());
    return numbers;
}

class ReportPagesTest : public ReportTest {};

TEST_F(ReportPagesTest, MultiPageReportRepeatsHeaderAndFooterAndNumbersPages)
{
    addJobs(95);
    TableSource source(table, JobsByName);
    RecordProcess process(source);
    ReportManager report(process, jobsLayout());
    // The footer text set once when the report opens shows on every page, which the loop below
    // checks.
    report.openReport = [](ReportBuilder& b) {
        b.layout().pageFooter.setText(QStringLiteral("Printed"), QStringLiteral("Printed 01/02/2024"));
    };
    Band detail = detailBand();
    // Each accepted record fills the detail band and prints it into the builder.
    process.takeRecord = [&] {
        detail.setText(QStringLiteral("Name"), table.rec().text(JobName));
        detail.setChecked(QStringLiteral("Even"), table.rec().num(JobID) % 2 == 0);
        report.builder().print(detail);
        return Verdict::Accept;
    };
    script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& d) {
        dynamic_cast<ProgressWindow&>(d).runToEnd();
        return d.result();
    });
    int previewPages = 0;
    // Rejecting the preview does not change run's result, which is still Completed.
    script->expectDialog(QStringLiteral("Report Preview"), [&](QDialog& d) {
        previewPages = dynamic_cast<ReportPreview&>(d).pageCount();
        d.reject();
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(report.run(QStringLiteral("Progress..."), QStringLiteral("Jobs")), ui::Response::Completed);

    const Pages& pages = report.pages();
    // 11693 high, margins 500 each, header 400, footer 300: 9993 for details of 250, 39 a page.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(previewPages, 3);
    EXPECT_EQ(pageNumbersOf(pages), (std::vector<int>{1, 2, 3}));
    QStringList names;
    int ticks = 0;
    for (const Page& p : pages) {
        EXPECT_EQ(p.texts().count(QStringLiteral("Jobs by name")), 1);
        EXPECT_TRUE(p.hasText(QStringLiteral("Printed 01/02/2024")));
        EXPECT_EQ(p.texts().first(), QStringLiteral("Jobs by name"));  // the header comes first
        for (const PageItem& i : p.items) {
            if (i.name == QStringLiteral("Name"))
                names << i.text;
            if (i.kind == ItemKind::Check && i.checked)
                ++ticks;
            // Nothing strays into the footer's space but the footer itself.
            if (i.name == QStringLiteral("Name")) {
                // A detail must end above the bottom margin of 500 and the footer of 300.
                EXPECT_LE(i.rect.bottom(), p.size.height() - 500 - 300);
            }
        }
    }
    ASSERT_EQ(names.size(), 95);
    EXPECT_EQ(names.first(), QStringLiteral("Job 0001"));
    EXPECT_EQ(names.last(), QStringLiteral("Job 0095"));
    // The even ids are 2, 4, … 94: 47 ticked boxes.
    EXPECT_EQ(ticks, 47);
    // Job 0039 is the last detail that fits on page 1, and Job 0040 opens page 2.
    EXPECT_EQ(pages[0].texts().count(QStringLiteral("Job 0039")), 1);
    EXPECT_EQ(pages[1].texts().count(QStringLiteral("Job 0040")), 1);
    EXPECT_TRUE(pages.back().hasText(QStringLiteral("End of report")));
    // The report footer comes only after the last detail, so it appears on the last page alone.
    EXPECT_FALSE(pages.front().hasText(QStringLiteral("End of report")));
}

// Notes whether a window is blocked by another's modality.
struct BlockWatch : QObject {
    bool blocked = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (e->type() == QEvent::WindowUnblocked)
            blocked = false;
        // Returns false so the event still reaches the window; the filter only watches.
        return false;
    }
};

// A report of 95 jobs (three pages) whose every record takes a whole tick, so that the test
// decides how far the process has gone when the preview is looked at.
class GrowingReportTest : public ReportTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because addJobs needs the created, open table.
        ReportTest::SetUp();
        addJobs(95);
        process.takeRecord = [this] {
            // A cost equal to the tick's target time means a tick ends after one record, so each
            // tickNow adds one job.
            clock.t += costPerRecord;
            detail.setText(QStringLiteral("Name"), table.rec().text(JobName));
            report.builder().print(detail);
            return Verdict::Accept;
        };
        process.endOfProcess = [this] { ++ends; };
    }

    // The progress window ticks, as its timer would, until it lets the preview open.
    void expectProgressUntilReleased()
    {
        script->expectDialog(QStringLiteral("ProgressWindow"), [this](QDialog& d) {
            auto& window = dynamic_cast<ProgressWindow&>(d);
            // Ticks until the window hides, which it does when it releases the preview, or until
            // no records remain.
            while (d.isVisible() && !process.finished())
                window.tickNow();
            EXPECT_TRUE(window.released());
            recordsAtRelease = process.recordsProcessed();
            return d.result();
        });
    }

    static ProgressWindow* progressOver(ReportPreview& preview)
    {
        return preview.findChild<ProgressWindow*>(QStringLiteral("ProgressWindow"));
    }

    FakeClock clock;
    TableSource source{table, JobsByName};
    RecordProcess process{source, clock};
    ReportManager report{process, jobsLayout()};
    Band detail = detailBand();
    int ends = 0;
    int recordsAtRelease = 0;
    qint64 costPerRecord = 100;  // hundredths of a second: the whole of a tick's target time
};

TEST_F(GrowingReportTest, PreviewShowsTheFirstPageWhileLaterPagesAreMade)
{
    expectProgressUntilReleased();
    const QString pdf = folder.file(QStringLiteral("grown.pdf"));
    QStringList zones;
    script->expectDialog(QStringLiteral("ReportPreview"), [&](QDialog& d) {
        auto& preview = dynamic_cast<ReportPreview&>(d);
        ProgressWindow* progress = progressOver(preview);
        EXPECT_FALSE(process.finished());
        EXPECT_TRUE(progress && progress->isVisible());
        EXPECT_EQ(preview.pageCount(), 1);
        EXPECT_TRUE(preview.pages().front().hasText(QStringLiteral("Job 0039")));
        EXPECT_TRUE(preview.pages().front().hasText(QStringLiteral("Page 1")));
        zones << preview.statusZone(2);
        EXPECT_FALSE(preview.action(QStringLiteral("Next"))->isEnabled());
        if (!progress)
            return int(QDialog::Rejected);
        // The preview runs modal for a user; its Cancel must still be within reach.
        BlockWatch watch;
        progress->installEventFilter(&watch);
        d.hide();
        d.setWindowModality(Qt::ApplicationModal);
        d.show();
        EXPECT_FALSE(watch.blocked);
        progress->removeEventFilter(&watch);
        // More ticks: the second page arrives and can be moved to.
        while (preview.pageCount() < 2 && !process.finished())
            progress->tickNow();
        EXPECT_FALSE(process.finished());
        zones << preview.statusZone(2);
        EXPECT_TRUE(preview.action(QStringLiteral("Next"))->isEnabled());
        preview.nextPages();
        EXPECT_EQ(preview.currentPage(), 2);
        // Saving waits for the rest of the report.
        script->expectSaveFile(pdf);
        // saveAs lets the run finish first, so the PDF holds all three pages and the progress
        // window closes.
        preview.saveAs();
        EXPECT_TRUE(process.finished());
        EXPECT_FALSE(progress->isVisible());
        zones << preview.statusZone(2);
        d.reject();
        return d.result();
    });
    ASSERT_EQ(report.run(QStringLiteral("Progress..."), QStringLiteral("Jobs")), ui::Response::Completed);
    EXPECT_TRUE(script->scriptDone());
    // Page 1 was closed by the first job of page 2.
    EXPECT_EQ(recordsAtRelease, 40);
    // The readout moves from "Page 1 of 1" to "1 of 2" as page 2 arrives, then to "2 of 3" after
    // Next and the finish that saving forces.
    EXPECT_EQ(zones, (QStringList{QStringLiteral("Page 1 of 1"), QStringLiteral("Page 1 of 2"),
                                  QStringLiteral("Page 2 of 3")}));
    EXPECT_EQ(ends, 1);

    // The pages handed over one by one are the report a finished run makes.
    const Pages& pages = report.pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pageNumbersOf(pages), (std::vector<int>{1, 2, 3}));
    QStringList names;
    for (const Page& p : pages)
        for (const PageItem& i : p.items)
            if (i.name == QStringLiteral("Name"))
                names << i.text;
    ASSERT_EQ(names.size(), 95);
    EXPECT_EQ(names.first(), QStringLiteral("Job 0001"));
    EXPECT_EQ(names.last(), QStringLiteral("Job 0095"));
    EXPECT_TRUE(pages.back().hasText(QStringLiteral("End of report")));

    QProcess info;
    // pdfinfo is an external tool; its "Pages:" line confirms that the saved file holds all three
    // pages.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
}

TEST_F(GrowingReportTest, FastTickStopsAtTheFirstPageInsteadOfMakingTheWholeReport)
{
    // At zero cost, time never reaches half the target within a tick, so only release at the first
    // page can stop the batches.
    costPerRecord = 0;  // one tick could make every page
    expectProgressUntilReleased();
    script->expectDialog(QStringLiteral("ReportPreview"), [&](QDialog& d) {
        auto& preview = dynamic_cast<ReportPreview&>(d);
        EXPECT_FALSE(process.finished());
        EXPECT_EQ(preview.pageCount(), 1);
        // finishPages completes the run from inside the preview, but the view stays on page 1.
        EXPECT_TRUE(preview.finishPages());
        EXPECT_EQ(preview.pageCount(), 3);
        EXPECT_EQ(preview.statusZone(2), QStringLiteral("Page 1 of 3"));
        d.reject();
        return d.result();
    });
    ASSERT_EQ(report.run(QStringLiteral("Progress..."), QStringLiteral("Jobs")), ui::Response::Completed);
    EXPECT_TRUE(script->scriptDone());
    // The batches double from 1: page 1 closes within the batch of 32 that ends at job 63.
    EXPECT_EQ(recordsAtRelease, 63);
    EXPECT_EQ(report.pages().size(), 3u);
}

TEST_F(GrowingReportTest, StoppingBeforeTheLastPageClosesThePreviewWithNothingPrinted)
{
    struct Case {
        const char* how;
        std::function<void(ReportPreview&, ProgressWindow&)> stop;
    } cases[] = {
        {"Cancel in the progress window", [](ReportPreview&, ProgressWindow& w) { w.cancelButton()->click(); }},
        {"Exit in the preview", [](ReportPreview& p, ProgressWindow&) { p.action(QStringLiteral("Exit"))->trigger(); }},
        // Print waits for the pages; Cancel pressed meanwhile leaves the printer alone.
        {"Cancel while Print waits",
         [](ReportPreview& p, ProgressWindow& w) {
             // The zero-delay timer queues the click, so it is delivered only after print has
             // started waiting for the pages.
             QTimer::singleShot(0, w.cancelButton(), &QPushButton::click);
             p.print();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The fixture's clock, counter and report are reused across cases, so each case starts
        // from zero time and no ends.
        clock.t = 0;
        ends = 0;
        expectProgressUntilReleased();
        bool previewStayed = true;
        script->expectDialog(QStringLiteral("ReportPreview"), [&](QDialog& d) {
            auto& preview = dynamic_cast<ReportPreview&>(d);
            ProgressWindow* progress = progressOver(preview);
            if (!progress) {
                ADD_FAILURE() << "no progress window over the preview";
                return int(QDialog::Rejected);
            }
            c.stop(preview, *progress);
            previewStayed = d.isVisible();
            EXPECT_FALSE(preview.printed());
            return d.result();
        });
        // Each way of stopping ends the run as Cancelled, short of all 95 records, with the
        // closing step run once and no pages kept.
        EXPECT_EQ(report.run(QStringLiteral("Progress..."), QStringLiteral("Jobs")), ui::Response::Cancelled);
        EXPECT_TRUE(script->scriptDone());
        EXPECT_FALSE(previewStayed);
        EXPECT_TRUE(process.finished());
        EXPECT_LT(process.recordsProcessed(), 95);
        EXPECT_EQ(ends, 1);
        EXPECT_TRUE(report.pages().empty());
        EXPECT_FALSE(report.printed());
    }
}

TEST_F(ReportPagesTest, PdfHoldsEveryPageWithItsText)
{
    // The builder is used without a record process: begin, one print per detail, then finish
    // returns the pages.
    ReportBuilder builder(jobsLayout());
    builder.begin();
    Band detail = detailBand();
    for (int i = 1; i <= 60; ++i) {
        detail.setText(QStringLiteral("Name"), QStringLiteral("Customer %1").arg(i));
        builder.print(detail);
    }
    const Pages pages = builder.finish();
    // 60 details at 39 a page give 39 on page 1 and 21 on page 2.
    ASSERT_EQ(pages.size(), 2u);
    const QString pdf = folder.file(QStringLiteral("jobs.pdf"));
    ASSERT_TRUE(writePdf(pdf, pages, allPages(2)));

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));

    QProcess text;
    // pdftotext with "-" writes to standard output and separates pages with form feeds, which the
    // split uses.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList perPage = out.split(QLatin1Char('\f'));
    ASSERT_GE(perPage.size(), 2);
    EXPECT_TRUE(perPage[0].contains(QStringLiteral("Jobs by name")));
    EXPECT_TRUE(perPage[0].contains(QStringLiteral("Customer 1")));
    EXPECT_TRUE(perPage[0].contains(QStringLiteral("Page 1")));
    // Page 1 ends at Customer 39, so Customer 41 must be on page 2.
    EXPECT_FALSE(perPage[0].contains(QStringLiteral("Customer 41")));
    EXPECT_TRUE(perPage[1].contains(QStringLiteral("Customer 60")));
    EXPECT_TRUE(perPage[1].contains(QStringLiteral("Page 2")));
    EXPECT_TRUE(perPage[1].contains(QStringLiteral("End of report")));
}

TEST(PageSelection, ReadsRangesListsAndOpenEnds)
{
    struct Case {
        const char* text;
        int pages;
        std::vector<int> expected;
    } cases[] = {
        {"1-5", 5, {1, 2, 3, 4, 5}},
        {"2", 5, {2}},
        {"1,3-4", 5, {1, 3, 4}},
        {"4-", 5, {4, 5}},
        {"-2", 5, {1, 2}},
        {"3-9", 5, {3, 4, 5}},
        {"0,6", 5, {}},
        {"x, 2", 5, {2}},
        {"5-3", 5, {}},
        {" 1 - 2 , 2", 5, {1, 2}},
        {"", 5, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsePageSelection(QString::fromLatin1(c.text), c.pages), c.expected) << c.text;
}

}  // namespace
