// "Archived Jobs" headless: restoring a job split by the bulk archive, a job archived on two
// occasions, the search over whole records, the one "PERMANENTLY" question of a delete, and
// the read-only details form that refuses new and amended archive records.
#include "ArchiveFixture.h"
#include "archive/ArchiveRestore.h"
#include "archive/ArchiveSearch.h"
#include "archive/BrowseARCHIVE.h"
#include "archive/BulkArchiveProcess.h"
#include "archive/UpdateARCHIVE.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace hal;
using namespace hal::test;
using app::BrowseARCHIVE;
namespace ARC = app::ARC;
namespace DIA = app::DIA;

namespace {

// Day number that every date in these tests is offset from, so the expected archive cut-offs can
// be read as plain offsets such as kMonday + 1.
const int kMonday = store::dayNumber(QDate(2026, 3, 9));
// One block id shared by the job-days of a single job; the two-occasion test passes it lower-cased
// and still restores all three, so the block is matched without regard to letter case.
const QString kBlock = QStringLiteral("{0C0FFEE0-0000-4000-8000-00000000000A}");

class ArchiveList : public ArchiveTest {
protected:
    // Runs the archived-jobs list; `inside` works the open window.
    void browse(const std::function<void(BrowseARCHIVE&)>& inside)
    {
        // The expectation is queued before BrowseARCHIVE::browse is called, because browse opens
        // the window and returns only once it closes; clicking Close at the end of the handler is
        // what lets it return.
        script->expectDialog(QStringLiteral("BrowseARCHIVE"), [inside](QDialog& d) {
            auto& w = dynamic_cast<BrowseARCHIVE&>(d);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Archived Jobs"));
            inside(w);
            w.closeButton()->click();
            return d.result();
        });
        BrowseARCHIVE::browse(*data, nullptr);
    }
    // The customer column of the rows shown.
    static QStringList customers(BrowseARCHIVE& w)
    {
        // The column is found by its header text, so the helper keeps working if columns are
        // reordered; value() gives an empty string for a row without that column.
        const int column = int(BrowseARCHIVE::headers().indexOf(QStringLiteral("Customer Name")));
        QStringList out;
        for (const ui::ListRow& row : w.list().rows())
            out << row.values.value(column);
        return out;
    }
    static void highlight(BrowseARCHIVE& w, const QString& customer)
    {
        const QStringList shown = customers(w);
        ASSERT_TRUE(shown.contains(customer)) << customer.toStdString();
        // Choices are 1-based while indexOf is 0-based: a customer shown first, at index 0, is
        // choice 1.
        w.list().setChoice(int(shown.indexOf(customer)) + 1);
    }
};

TEST_F(ArchiveList, AJobSplitByTheBulkArchiveComesBackWholeUnderOneBlock)
{
    const int monday = addDay("Mon", kMonday, kBlock);
    addDay("Tue", kMonday + 1, kBlock);
    addDay("Wed", kMonday + 2, kBlock);
    addDay("Other job", kMonday - 3);
    // Both the progress window and the closing "Archive Jobs" message are queued before run(),
    // which shows them in that order.
    expectProgressToEnd();
    script->expectMessage(QStringLiteral("Archive Jobs"), ButtonOk);
    // With kMonday + 1 as the end date, Mon (kMonday) and "Other job" (kMonday - 3) are archived
    // while Tue, dated exactly kMonday + 1, stays, so the end date itself is kept; that gives the
    // count of 2 and leaves the job split across both tables.
    EXPECT_EQ(app::BulkArchiveProcess(*data, kMonday + 1).run(), 2);
    EXPECT_EQ(inDiary({"DIA:CustomerName", "DIA:BlockID"}), QStringList({"Tue|" + kBlock, "Wed|" + kBlock}));

    browse([&](BrowseARCHIVE& w) {
        ASSERT_EQ(customers(w).size(), 2);
        highlight(w, "Mon");
        script->expectMessage(QStringLiteral("Confirm Restore"), ButtonYes);
        w.restoreButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("Are you sure you want to restore this archived job to the diary?"));
        // The list is refreshed after the restore, leaving only the unrelated job.
        EXPECT_EQ(customers(w), QStringList({"Other job"}));
    });

    // Monday is back with a new number and everything else as archived; Tuesday and Wednesday
    // were not touched.
    const QStringList back = rows(app::diaryTable(), DIA::ByBlockIDDate,
                                  {"DIA:CustomerName", "DIA:BlockID", "DIA:Date", "DIA:UserCreated", "DIA:DiaryID"});
    ASSERT_EQ(back.size(), 3);
    // Only a prefix is compared because the fifth field is the new DiaryID; the prefix proves
    // customer, block, date and creator came back as archived.
    EXPECT_TRUE(back[0].startsWith("Mon|" + kBlock + "|" + QString::number(kMonday) + "|Creator|"));
    // section('|', 4) is the fifth field, the DiaryID, which must differ from the number Mon had
    // before it was archived.
    EXPECT_NE(back[0].section('|', 4).toInt(), monday);
    QStringList numbers;
    for (const QString& row : back)
        numbers << row.section('|', 4);
    // After duplicates are removed, three distinct numbers remain only if the restored day took no
    // number still held by Tue or Wed.
    numbers.removeDuplicates();
    EXPECT_EQ(numbers.size(), 3);
    EXPECT_TRUE(back[1].startsWith("Tue|"));
    EXPECT_TRUE(back[2].startsWith("Wed|"));
    EXPECT_EQ(inArchive(), QStringList({"Other job"}));
}

TEST_F(ArchiveList, AJobArchivedOnTwoOccasionsIsRestoredWholeAtOnce)
{
    const int first = addDay("Day 1", kMonday, kBlock);
    const int second = addDay("Day 2", kMonday + 1, kBlock);
    const int third = addDay("Day 3", kMonday + 2, kBlock);
    addDay("Someone else", kMonday);
    // Archived out of date order and one at a time, so the job sits in ARCHIVE as separate records
    // from separate occasions.
    archiveDay(first);
    archiveDay(third);
    archiveDay(second);
    archiveDay(addDay("Another archived job", kMonday));

    const app::RestoreOutcome out = app::restoreArchivedJob(*data, kBlock.toLower());
    EXPECT_EQ(out.level, Level::Benign);
    EXPECT_EQ(out.restored, 3);
    EXPECT_EQ(rows(app::diaryTable(), DIA::ByBlockIDDate, {"DIA:CustomerName"}),
              QStringList({"Day 1", "Day 2", "Day 3", "Someone else"}));
    EXPECT_EQ(inArchive(), QStringList({"Another archived job"}));
    // The restore must leave no transaction open, whether it commits or not.
    EXPECT_FALSE(store::Table::inTransaction());
}

TEST_F(ArchiveList, AJobDayWithoutABlockIdComesBackAlone)
{
    // Job-days kept from before jobs had block ids.
    archiveDay(addJobDay(QStringLiteral("Lone 1"), kMonday, {}, {}));
    archiveDay(addJobDay(QStringLiteral("Lone 2"), kMonday, {}, {}));
    browse([&](BrowseARCHIVE& w) {
        highlight(w, "Lone 2");
        script->expectMessage(QStringLiteral("Confirm Restore"), ButtonYes);
        w.restoreButton()->click();
        EXPECT_EQ(customers(w), QStringList({"Lone 1"}));
    });
    EXPECT_EQ(inDiary(), QStringList({"Lone 2"}));
    EXPECT_EQ(inArchive(), QStringList({"Lone 1"}));
}

TEST_F(ArchiveList, SearchFindsAnyLetterCaseAndResetShowsEverythingAgain)
{
    // (The login archiving them, "jsmith", is part of every record too.)
    for (const char* name : {"Mr PARKER", "Mrs Jones", "Parkerson Removals"})
        archiveDay(addDay(name, kMonday));
    browse([&](BrowseARCHIVE& w) {
        EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("&1) ByDateTime"));
        EXPECT_EQ(BrowseARCHIVE::headers().size(), 23);
        EXPECT_EQ(customers(w).size(), 3);
        // Lower case and trailing spaces in the search text still match upper-case "PARKER" and
        // "Parkerson"; "Mrs Jones" must not match.
        w.searchBox()->setText(QStringLiteral("parker  "));
        w.searchButton()->click();
        // While a search is applied, the button turns into Reset and the box is locked; a second
        // click clears the box and shows all rows.
        EXPECT_EQ(w.searchButton()->text(), QStringLiteral("Reset"));
        EXPECT_FALSE(w.searchBox()->isEnabled());
        QStringList found = customers(w);
        found.sort();
        EXPECT_EQ(found, QStringList({"Mr PARKER", "Parkerson Removals"}));

        w.searchButton()->click();
        EXPECT_EQ(w.searchButton()->text(), QStringLiteral("Search"));
        EXPECT_TRUE(w.searchBox()->isEnabled());
        EXPECT_TRUE(w.searchBox()->text().isEmpty());
        EXPECT_EQ(customers(w).size(), 3);
    });
}

TEST(ArchiveSearchText, TheWholeStoredRecordIsSearchedUpperCased)
{
    store::Record r(&app::archiveTable());
    r.setText(ARC::CustomerName, QStringLiteral("Mrs o'Brien"));
    r.setText(ARC::Reference, QStringLiteral("ref-9"));
    r.setNum(ARC::Volume, 0x41);  // stored as the byte of "A"
    // Each case gives a search text and whether it should be found in the record built above.
    const struct {
        const char* search;
        bool found;
    } cases[] = {
        {"O'BRIEN", true},      {"o'brien   ", true}, {"REF-9", true},
        {"obrien", false},      {"A", true},  // a number's stored bytes are part of the record
        {"Mrs o'Brien ", true},               // and a text is padded to its width
    };
    for (const auto& c : cases) {
        // A fresh ArchiveSearch for each case, so no text from an earlier case carries over.
        app::ArchiveSearch search;
        search.setText(QString::fromLatin1(c.search));
        EXPECT_EQ(search.matches(r), c.found) << c.search;
    }
}

TEST_F(ArchiveList, DeleteAsksOncePermanentlyAndDoubleClickOpensNothing)
{
    archiveDay(addDay("Keep", kMonday));
    archiveDay(addDay("Remove", kMonday));
    browse([&](BrowseARCHIVE& w) {
        // Unexpected windows or messages would fail the script.
        const QRect cell = w.view()->visualRect(w.view()->model()->index(0, 0));
        // Double-clicking a row must open no details window; the script would fail on one.
        QTest::mouseDClick(w.view()->viewport(), Qt::LeftButton, {}, cell.center());

        highlight(w, "Remove");
        // Answering No leaves both records in the list.
        script->expectMessage(QStringLiteral("Confirm Delete"), ButtonNo);
        w.button(ui::Request::Delete)->click();
        EXPECT_EQ(customers(w).size(), 2);

        highlight(w, "Remove");
        script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
        w.button(ui::Request::Delete)->click();
        EXPECT_EQ(lastText(), QStringLiteral("Are you sure you want to PERMANENTLY delete this archive record?"));
        EXPECT_EQ(customers(w), QStringList({"Keep"}));
        // The list offers no Insert or Change, only Delete, View and Restore paths.
        EXPECT_TRUE(w.button(ui::Request::Insert)->isHidden());
        EXPECT_TRUE(w.button(ui::Request::Change)->isHidden());
    });
    // Exactly two messages in total: one confirmation per Delete click and nothing from the
    // double-click.
    EXPECT_EQ(script->shown().size(), 2u);
    EXPECT_EQ(inArchive(), QStringList({"Keep"}));
}

TEST_F(ArchiveList, DetailsFormShowsTheRecordReadOnlyAndRefusesNewAndAmendedRecords)
{
    archiveDay(addDay("Mrs Viewed", kMonday));
    data::FILEMANAGER& a = access(app::archiveTable());
    // Positions the archive manager on the first archive record, so the details form has a current
    // record to show.
    a.setOrder(ARC::ByArchiveID);
    ASSERT_EQ(a.next(), Level::Benign);

    const std::pair<ui::Request, const char*> refused[] = {
        {ui::Request::Insert, "This form cannot be used to insert a record"},
        {ui::Request::Change, "This form cannot be used to update a record"},
    };
    // Insert and Change requests are refused with a message and return Cancelled before any form
    // opens.
    for (const auto& [request, text] : refused) {
        script->expectMessage(QStringLiteral("Invalid Request"), ButtonOk);
        // The form reads its mode from the global request; TearDown puts it back to None.
        ui::globalRequest() = request;
        EXPECT_EQ(app::UpdateARCHIVE::call(*data, nullptr), ui::Response::Cancelled);
        EXPECT_EQ(lastText(), QString::fromLatin1(text));
    }

    script->expectDialog(QStringLiteral("UpdateARCHIVE"), [](QDialog& d) {
        auto& form = dynamic_cast<app::UpdateARCHIVE&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("View Details"));
        QStringList tabs;
        for (int i = 0; i < form.tabs()->count(); ++i)
            tabs << form.tabs()->tabText(i);
        EXPECT_EQ(tabs, QStringList({"General", "General (cont.)", "General (cont. 2)", "General (cont. 3)",
                                     "General (cont. 4)", "Audit Info"}));
        auto* name = qobject_cast<QLineEdit*>(form.control(ARC::CustomerName));
        EXPECT_TRUE(name);
        // Stops before the later lines dereference a missing or wrongly typed control.
        if (!name)
            return int(QDialog::Rejected);
        EXPECT_EQ(name->text(), QStringLiteral("Mrs Viewed"));
        EXPECT_TRUE(name->isReadOnly());
        // UserArchived holds the login that ran the archive, set up by the fixture.
        EXPECT_EQ(qobject_cast<QLineEdit*>(form.control(ARC::UserArchived))->text(), QStringLiteral("jsmith"));
        EXPECT_TRUE(form.okButton()->isHidden());
        form.cancelButton()->click();
        return d.result();
    });
    ui::globalRequest() = ui::Request::View;
    app::UpdateARCHIVE::call(*data, nullptr);
    // Only viewing, so the archive record is unchanged.
    EXPECT_EQ(inArchive(), QStringList({"Mrs Viewed"}));
}

}  // namespace
