// "Address Book" headless over a real ADDRESSBK: the move buttons, New below the highlighted
// address, the form's captions, and select mode from the job form's "..." buttons.
#include "../appdata/DiaryFixture.h"
#include "addressbook/BrowseADDRESSBK.h"
#include "addressbook/UpdateADDRESSBK.h"
#include "jobform/UpdateDIARY.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace hal;
using namespace hal::app;
using namespace hal::test;

// Opens a new address (primed, not yet saved) and keeps it open until the parent lets go.
HAL_TEST_CHILD(holdNewAddress)
{
    // A separate process with its own station, so its primed record belongs to a different
    // connection from the parent's.
    Station station;
    data::FILEMANAGER& m = station.data->access(addressBookTable());
    // The child exits with 1 if it cannot open the table or prime a new record, and the parent's
    // wait for "primed" then fails.
    if (m.open() != Level::Benign || m.prime() != Level::Benign)
        return 1;
    // The parent waits for this line, so the child's record is primed before the parent presses
    // New.
    say("primed");
    waitForParent();
    // The primed record is abandoned, never saved.
    m.cancelAutoInc();
    return 0;
}

namespace {

using Move = AddressOrder::Move;

class BrowseAddressBookTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        data::FILEMANAGER& book = open(addressBookTable());
        for (int i = 1; i <= 5; ++i) {
            book.rec().clear();
            book.rec().setText(ADR::Title, QStringLiteral("A%1").arg(i));
            // The addresses use "\r\n"; the job-form test expects the picked text to come back as
            // "2 High St\nYork".
            book.rec().setText(ADR::Address, QStringLiteral("%1 High St\r\nYork").arg(i));
            book.rec().setNum(ADR::SortOrder, i);
            ASSERT_EQ(book.insert(), Level::Benign);
        }
    }
    void TearDown() override
    {
        // Resets the shared request, so the Insert set by the job-form test cannot carry into the
        // next test.
        ui::globalRequest() = ui::Request::None;
        DiaryTest::TearDown();
    }
    static QStringList shown(BrowseADDRESSBK& w)
    {
        QStringList out;
        for (const ui::ListRow& r : w.list().rows())
            out << r.values[0];
        return out;
    }
    // currentChoice counts from 1, hence the minus one; a row must be highlighted when this is
    // called.
    static QString highlighted(BrowseADDRESSBK& w) { return w.list().rows()[size_t(w.list().currentChoice() - 1)].values[0]; }
    QStringList stored() { return rows(addressBookTable(), ADR::BySortOrder, {"ADR:Title", "ADR:SortOrder"}); }
};

TEST_F(BrowseAddressBookTest, MoveButtonsReorderAndKeepTheAddressHighlighted)
{
    ui::globalRequest() = ui::Request::None;
    BrowseADDRESSBK w(*data);
    // The expected dialog is registered before run() because run() shows it modally and the script
    // acts on it inside.
    script->expectDialog(QStringLiteral("BrowseADDRESSBK"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Address Book"));
        EXPECT_EQ(w.moveButton(Move::Top)->toolTip(), QStringLiteral("Move record to the top"));
        EXPECT_TRUE(w.button(ui::Request::View)->isHidden());
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w.view(), Qt::Key_Down);
        EXPECT_EQ(highlighted(w), QStringLiteral("A4"));
        w.moveButton(Move::Top)->click();
        EXPECT_EQ(shown(w), (QStringList{"A4", "A1", "A2", "A3", "A5"}));
        EXPECT_EQ(highlighted(w), QStringLiteral("A4"));
        w.moveButton(Move::Up)->click();  // already first
        EXPECT_EQ(shown(w), (QStringList{"A4", "A1", "A2", "A3", "A5"}));
        w.moveButton(Move::Down)->click();
        // Down swaps A4 with the row below it, A1; the highlight follows A4 through each move.
        EXPECT_EQ(shown(w), (QStringList{"A1", "A4", "A2", "A3", "A5"}));
        w.moveButton(Move::Bottom)->click();
        EXPECT_EQ(shown(w), (QStringList{"A1", "A2", "A3", "A5", "A4"}));
        EXPECT_EQ(highlighted(w), QStringLiteral("A4"));
        w.moveButton(Move::Down)->click();  // already last
        w.closeButton()->click();
        return d.result();
    });
    w.run();
    // The list's order is what ADDRESSBK stores: A4 ended last with 5 and A5 moved up to 4.
    EXPECT_EQ(stored(), (QStringList{"A1|1", "A2|2", "A3|3", "A5|4", "A4|5"}));
}

TEST_F(BrowseAddressBookTest, NewWithTheThirdHighlightedLandsFourth)
{
    ui::globalRequest() = ui::Request::None;
    BrowseADDRESSBK w(*data);
    script->expectDialog(QStringLiteral("BrowseADDRESSBK"), [&](QDialog& d) {
        QTest::keyClick(w.view(), Qt::Key_Down);
        // Two Downs highlight the third address, A3, so the new one is expected at 4, with A4 and
        // A5 moving to 5 and 6.
        QTest::keyClick(w.view(), Qt::Key_Down);
        // Registered before Insert is clicked, since the form opens modally inside the click.
        script->expectDialog(QStringLiteral("UpdateADDRESSBK"), [](QDialog& f) {
            auto& form = static_cast<UpdateADDRESSBK&>(f);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Create New Record"));
            form.titleEntry()->setText(QStringLiteral("Depot"));
            form.addressEntry()->setPlainText(QStringLiteral("Unit 7\nMill Lane"));
            form.okButton()->click();
            return f.result();
        });
        w.button(ui::Request::Insert)->click();
        EXPECT_EQ(shown(w), (QStringList{"A1", "A2", "A3", "Depot", "A4", "A5"}));
        // After saving, the new address is the highlighted row, so Change opens Depot.
        EXPECT_EQ(highlighted(w), QStringLiteral("Depot"));
        // Open shows the change caption.
        script->expectDialog(QStringLiteral("UpdateADDRESSBK"), [](QDialog& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Change Record"));
            // Cancelling leaves Depot as saved, as the final stored list shows.
            static_cast<UpdateADDRESSBK&>(f).cancelButton()->click();
            return f.result();
        });
        w.button(ui::Request::Change)->click();
        w.closeButton()->click();
        return d.result();
    });
    w.run();
    EXPECT_EQ(stored(), (QStringList{"A1|1", "A2|2", "A3|3", "Depot|4", "A4|5", "A5|6"}));
}

TEST_F(BrowseAddressBookTest, NewInAnEmptyBookStaysFirst)
{
    // With an empty book there is no highlighted address to place the new one below.
    ASSERT_EQ(access(addressBookTable()).table().emptyTable(), store::Ok);
    ui::globalRequest() = ui::Request::None;
    BrowseADDRESSBK w(*data);
    script->expectDialog(QStringLiteral("BrowseADDRESSBK"), [&](QDialog& d) {
        EXPECT_TRUE(shown(w).isEmpty());
        script->expectDialog(QStringLiteral("UpdateADDRESSBK"), [](QDialog& f) {
            static_cast<UpdateADDRESSBK&>(f).titleEntry()->setText(QStringLiteral("Only"));
            static_cast<UpdateADDRESSBK&>(f).okButton()->click();
            return f.result();
        });
        w.button(ui::Request::Insert)->click();
        EXPECT_EQ(shown(w), QStringList{"Only"});
        w.closeButton()->click();
        return d.result();
    });
    w.run();
    ASSERT_EQ(stored().size(), 1);
    // The test only requires that the single address does not get sort order 0.
    EXPECT_NE(stored()[0], QStringLiteral("Only|0"));
}

// The job form's "..." beside the unloading address opens the book to pick from.
TEST_F(BrowseAddressBookTest, TheJobFormPicksAnAddressFromTheBook)
{
    {
        // The job form needs an options record; the table is created, filled with defaults and
        // added, and the scope ends before the form opens.
        store::Table t(optionsTable());
        ASSERT_EQ(t.create(), store::Ok);
        ASSERT_EQ(t.open(), store::Ok);
        setOptionsDefaults(t.rec(), QStringLiteral("4.14"));
        ASSERT_EQ(t.add(), store::Ok);
    }
    // Fresh globals with a fixed date, so the job form does not depend on earlier tests or on
    // today's date.
    globals() = Globals{};
    globals().date = store::dayNumber(QDate(2026, 3, 6));
    open(diaryTable());
    // The Insert request makes the job form open as a new job.
    ui::globalRequest() = ui::Request::Insert;
    UpdateDIARY form(*data, false);
    ASSERT_TRUE(form.initialise());
    auto* lookup = form.control<QPushButton>("LOOKUPUNLOADINGBUTTON");
    ASSERT_NE(lookup, nullptr);
    ASSERT_TRUE(lookup->isEnabled());
    script->expectDialog(QStringLiteral("BrowseADDRESSBK"), [](QDialog& d) {
        auto& w = static_cast<BrowseADDRESSBK&>(d);
        // In select mode, Select is shown and Insert is hidden.
        EXPECT_FALSE(w.button(ui::Request::Select)->isHidden());
        EXPECT_TRUE(w.button(ui::Request::Insert)->isHidden());
        // One Down highlights the second address, so its text, "2 High St" and "York", fills the
        // unloading address.
        QTest::keyClick(w.view(), Qt::Key_Down);
        w.button(ui::Request::Select)->click();
        return d.result();
    });
    lookup->click();
    EXPECT_EQ(form.control<QPlainTextEdit>("DIA:UNLOADINGADDRESS")->toPlainText(), QStringLiteral("2 High St\nYork"));
    // A cancelled pick leaves the address alone.
    script->expectDialog(QStringLiteral("BrowseADDRESSBK"), [](QDialog& d) {
        static_cast<BrowseADDRESSBK&>(d).closeButton()->click();
        return d.result();
    });
    lookup->click();
    EXPECT_EQ(form.control<QPlainTextEdit>("DIA:UNLOADINGADDRESS")->toPlainText(), QStringLiteral("2 High St\nYork"));
}

// Two stations adding an address at the same time both get their form.
TEST_F(BrowseAddressBookTest, AnotherStationsUnsavedNewAddressDoesNotBlockOurs)
{
    auto child = startChild(QStringLiteral("holdNewAddress"));
    ASSERT_TRUE(waitForLine(*child, QStringLiteral("primed")));
    ui::globalRequest() = ui::Request::None;
    BrowseADDRESSBK w(*data);
    script->expectDialog(QStringLiteral("BrowseADDRESSBK"), [&](QDialog& d) {
        // End highlights the last address, A5, so the new address lands at the bottom.
        QTest::keyClick(w.view(), Qt::Key_End);
        EXPECT_EQ(highlighted(w), QStringLiteral("A5"));
        script->expectDialog(QStringLiteral("UpdateADDRESSBK"), [](QDialog& f) {
            static_cast<UpdateADDRESSBK&>(f).titleEntry()->setText(QStringLiteral("Ours"));
            static_cast<UpdateADDRESSBK&>(f).okButton()->click();
            return f.result();
        });
        w.button(ui::Request::Insert)->click();
        w.closeButton()->click();
        return d.result();
    });
    w.run();
    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10000));
    EXPECT_EQ(child->exitCode(), 0);
    // Ours is stored with 7 and no stored address has 6, while the child's unsaved record is
    // abandoned.
    EXPECT_EQ(stored(), (QStringList{"A1|1", "A2|2", "A3|3", "A4|4", "A5|5", "Ours|7"}));
}

}  // namespace
