// Form windows on a real table: the request modes, OK, cancel, insert cancel, delete requests,
// another station's change with Ctrl+H, and the date calendar.
#include "UiFixture.h"
#include "store/DayNumbers.h"
#include "ui/DateCalendar.h"
#include "ui/FormWindow.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace hal;
using namespace hal::ui;
using namespace hal::test;

namespace {

// A two-field form on the customer table. The script matches its dialog by the name
// UpdateCUSTOMER, and the name and town edits are bound to CusName and CusTown.
class CustomerForm : public FormWindow {
public:
    CustomerForm(FormTable& table) : FormWindow(QStringLiteral("UpdateCUSTOMER"), table)
    {
        name = new QLineEdit(this);
        town = new QLineEdit(this);
        fields()->addRow(QStringLiteral("Name"), name);
        fields()->addRow(QStringLiteral("Town"), town);
        bindField(name, CusName);
        bindField(town, CusTown);
    }
    QLineEdit* name;
    QLineEdit* town;
};

class FormWindowTest : public UiTest {
protected:
    // The form table is built for each test by makeFormTable, and each CustomerForm below is
    // constructed on it.
    FormTable& formTable = makeFormTable();

    qint64 count() { return table.records(); }
    // Runs the form for `request` on the record in the buffer; `drive` acts in the window.
    Response runForm(Request request, std::function<int(CustomerForm&)> drive, std::function<void()> thenScript = {})
    {
        // The request is set before the form exists. After run, the shared request must be back to
        // None and the shared response must match what run returned.
        globalRequest() = request;
        CustomerForm form(formTable);
        // With a null drive no dialog handler is registered, which the delete tests use. Otherwise
        // drive acts in the open form and returns the dialog's result.
        if (drive)
            script->expectDialog(QStringLiteral("UpdateCUSTOMER"), [&](QDialog&) { return drive(form); });
        // thenScript queues the messages the form is expected to show, before run starts.
        if (thenScript)
            thenScript();
        const Response r = form.run();
        EXPECT_EQ(globalResponse(), r);
        EXPECT_EQ(globalRequest(), Request::None);
        return r;
    }
    void readCustomer(int id)
    {
        // Only the key is set, so the fetch by CusByID fills the buffer that the forms and the
        // checks read.
        table.rec().clear();
        table.rec().setNum(CusID, id);
        ASSERT_EQ(table.fetch(CusByID), store::Ok);
    }
};

TEST_P(FormWindowTest, InsertPrimesTheNextNumberAndOkWritesTheUsersValues)
{
    // Customers 1 to 3 exist, so inserting primes number 4, and the primer adds the town Selby.
    addNumbered(3);
    setPrimer([](store::Record& r) { r.setText(CusTown, QStringLiteral("Selby")); });
    QString caption;
    const Response r = runForm(Request::Insert, [&](CustomerForm& f) {
        caption = f.windowTitle();
        // The primed town is already in the edit when the form opens.
        EXPECT_EQ(f.town->text(), QStringLiteral("Selby"));
        f.name->setText(QStringLiteral("Newcomer"));
        f.okButton()->click();
        return f.result();
    });
    EXPECT_EQ(r, Response::Completed);
    EXPECT_EQ(caption, QStringLiteral("Record Will Be Added"));
    EXPECT_EQ(count(), 4);
    readCustomer(4);
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("Newcomer"));
    EXPECT_EQ(table.rec().text(CusTown), QStringLiteral("Selby"));
}

TEST_P(FormWindowTest, InsertCancelRemovesThePrimedRecordAndGivesItsNumberBack)
{
    addNumbered(2);
    qint64 primedCount = 0;
    Response r = runForm(
        Request::Insert,
        [&](CustomerForm& f) {
            // While the form is open, the primed record is already stored, making 3 in all.
            primedCount = count();  // priming added the numbered record
            f.name->setText(QStringLiteral("Changed my mind"));
            f.cancelButton()->click();
            return f.result();
        },
        [&] { script->expectMessage(QStringLiteral("Changes will be lost!"), ButtonYes); });
    // Typing made the record differ from its copy: the question comes first.
    EXPECT_EQ(r, Response::Cancelled);
    EXPECT_EQ(primedCount, 3);
    EXPECT_EQ(count(), 2);
    r = runForm(Request::Insert, [&](CustomerForm& f) {
        EXPECT_EQ(table.rec().num(CusID), 3);  // the number came back
        f.cancelButton()->click();  // unchanged: no question
        return f.result();
    });
    EXPECT_EQ(count(), 2);
    // The first message shown is the first form's question; the unchanged second cancel adds no
    // message.
    ASSERT_GE(script->shown().size(), 1u);
    EXPECT_EQ(script->shown()[0].message.title, QStringLiteral("Changes will be lost!"));
}

TEST_P(FormWindowTest, CancellingAChangedFormAsksAndNoKeepsTheEdits)
{
    addNumbered(3);
    readCustomer(2);
    bool stillOpen = false;
    const Response r = runForm(
        Request::Change,
        [&](CustomerForm& f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Amend Record"));
            f.name->setText(QStringLiteral("Edited"));
            f.cancelButton()->click();
            EXPECT_EQ(f.name->text(), QStringLiteral("Edited"));  // No: back in the form
            // A result of 0 with a single message shown means the form stayed open after the first
            // question.
            stillOpen = f.result() == 0 && script->shown().size() == 1;
            QTest::keyClick(&f, Qt::Key_Escape);  // Yes this time
            return f.result();
        },
        [&] {
            script->expectMessage(QStringLiteral("Changes will be lost!"), ButtonNo);
            script->expectMessage(QStringLiteral("Changes will be lost!"), ButtonYes);
        });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(r, Response::Cancelled);
    readCustomer(2);
    // The edit was never written, so customer 2 keeps the name C002 that addNumbered gave it.
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("C002"));
}

TEST_P(FormWindowTest, UnchangedChangeFormWritesNothingAndAChangeIsWritten)
{
    addNumbered(3);
    readCustomer(2);
    Response r = runForm(Request::Change, [&](CustomerForm& f) {
        f.okButton()->click();
        return f.result();
    });
    // OK on an unchanged change form writes nothing and reports Cancelled rather than Completed.
    EXPECT_EQ(r, Response::Cancelled);
    readCustomer(2);
    // readCustomer puts record 2 in the buffer again before the second form.
    r = runForm(Request::Change, [&](CustomerForm& f) {
        f.town->setText(QStringLiteral("Hull"));
        f.okButton()->click();
        return f.result();
    });
    EXPECT_EQ(r, Response::Completed);
    readCustomer(2);
    EXPECT_EQ(table.rec().text(CusTown), QStringLiteral("Hull"));
}

TEST_P(FormWindowTest, ViewFormCannotWriteAndClosesWithoutAsking)
{
    addNumbered(2);
    readCustomer(1);
    const Response r = runForm(Request::View, [&](CustomerForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("View Record"));
        EXPECT_FALSE(f.okButton()->isVisibleTo(&f));
        f.name->setText(QStringLiteral("Scribble"));
        f.completeForm();  // OK cannot be reached even by its action
        EXPECT_NE(f.result(), int(QDialog::Accepted));
        // Cancel after the scribble closes without a question, since no message is queued, and the
        // stored name stays C001.
        f.cancelButton()->click();
        return f.result();
    });
    EXPECT_EQ(r, Response::Cancelled);
    readCustomer(1);
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("C001"));
}

TEST_P(FormWindowTest, DeleteRequestShowsOnlyTheConfirmation)
{
    addNumbered(3);
    readCustomer(2);
    // Messages are queued before each run. No leaves all three customers, and Yes removes customer
    // 2.
    script->expectMessage(QStringLiteral("Confirm Delete"), ButtonNo);
    EXPECT_EQ(runForm(Request::Delete, nullptr), Response::Cancelled);
    EXPECT_EQ(count(), 3);
    readCustomer(2);
    script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
    EXPECT_EQ(runForm(Request::Delete, nullptr), Response::Completed);
    EXPECT_EQ(count(), 2);
    // The last message shown is the second confirmation, whose text is checked here.
    EXPECT_EQ(script->shown().back().message.text, QStringLiteral("Are you sure you want to delete the highlighted record?"));

    // Delete action 4: no question at all.
    readCustomer(3);
    globalRequest() = Request::Delete;
    CustomerForm form(formTable);
    // With deleteAction 4 set on the form, run completes with no message queued.
    form.deleteAction = 4;
    EXPECT_EQ(form.run(), Response::Completed);
    EXPECT_EQ(count(), 1);
}

TEST_P(FormWindowTest, AnotherStationsChangeIsShownAndCtrlHRecallsTheUsersValue)
{
    addNumbered(2);
    readCustomer(1);
    // A second Table on the same definition acts as the other station.
    store::Table other(def);
    ASSERT_EQ(other.open(), store::Ok);
    const Response r = runForm(Request::Change, [&](CustomerForm& f) {
        // Meanwhile another station renames the customer.
        other.rec().setNum(CusID, 1);
        EXPECT_EQ(other.fetch(CusByID), store::Ok);
        other.rec().setText(CusName, QStringLiteral("Theirs"));
        // The other station's put lands after the form has read customer 1 and before its OK.
        EXPECT_EQ(other.put(), store::Ok);

        f.name->setText(QStringLiteral("Mine"));
        // This OK is refused: the form shows the message, and then the other station's name
        // appears in the edit.
        f.okButton()->click();
        EXPECT_EQ(f.name->text(), QStringLiteral("Theirs"));
        f.name->setFocus();
        // Ctrl+H in the focused edit brings back the value the user had typed, so the second OK
        // writes Mine.
        QTest::keyClick(f.name, Qt::Key_H, Qt::ControlModifier);
        EXPECT_EQ(f.name->text(), QStringLiteral("Mine"));
        f.okButton()->click();
        return f.result();
    }, [&] { script->expectMessage(QStringLiteral("Record Was Not Updated"), ButtonOk); });
    EXPECT_EQ(r, Response::Completed);
    readCustomer(1);
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("Mine"));
    EXPECT_EQ(script->shown()[0].message.text,
              QStringLiteral("This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or Ctrl+H to recall your changes."));
}

// A write the store refuses (here a duplicate of the unique number) asks "Record Update Error":
// Yes tries again, Cancel goes back to the form, No closes a change form but not an insert form.
TEST_P(FormWindowTest, RecordUpdateErrorRetriesReturnsToTheFormOrGivesUp)
{
    addNumbered(3);
    // Adds a number spin box bound to CusID and sets it to the original record's number.
    auto withNumber = [](CustomerForm& f) {
        auto* id = new QSpinBox(&f);
        id->setRange(0, 1000);
        f.fields()->addRow(QStringLiteral("Number"), id);
        f.bindField(id, CusID);
        id->setValue(int(f.original().num(CusID)));
        return id;
    };
    readCustomer(2);
    Response r = runForm(
        Request::Change,
        [&](CustomerForm& f) {
            QSpinBox* id = withNumber(f);
            id->setValue(3);  // taken by another customer
            // Number 3 belongs to customer 3. Yes retries and meets the same refusal, then Cancel
            // returns to the form with result 0 after two messages.
            f.okButton()->click();  // Yes, then Cancel
            EXPECT_EQ(f.result(), 0);
            EXPECT_EQ(script->shown().size(), 2u);
            id->setValue(50);
            f.okButton()->click();
            return f.result();
        },
        [&] {
            script->expectMessage(QStringLiteral("Record Update Error"), ButtonYes);
            script->expectMessage(QStringLiteral("Record Update Error"), ButtonCancel);
        });
    EXPECT_EQ(r, Response::Completed);
    readCustomer(50);
    // Customer 2's record now sits under number 50, with its name unchanged.
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("C002"));
    EXPECT_EQ(script->shown()[0].message.text,
              QStringLiteral("An error was experienced changing this record. Do you want to try to save again?"));

    readCustomer(1);
    r = runForm(
        Request::Change,
        [&](CustomerForm& f) {
            withNumber(f)->setValue(3);
            f.okButton()->click();  // No: the change form closes without writing
            return f.result();
        },
        [&] { script->expectMessage(QStringLiteral("Record Update Error"), ButtonNo); });
    EXPECT_EQ(r, Response::Cancelled);
    readCustomer(1);
    EXPECT_EQ(table.rec().text(CusName), QStringLiteral("C001"));

    // An insert form stays open on No; cancelling it then takes the primed record back.
    r = runForm(
        Request::Insert,
        [&](CustomerForm& f) {
            QSpinBox* id = withNumber(f);
            // Numbers 1, 3 and 50 are stored, so the insert primes 51, after the highest stored
            // number 50.
            EXPECT_EQ(id->value(), 51);
            f.name->setText(QStringLiteral("Clash"));
            id->setValue(3);
            f.okButton()->click();
            // After No the insert form is still open with result 0, and the cancel then asks about
            // lost changes.
            EXPECT_EQ(f.result(), 0);
            f.cancelButton()->click();
            return f.result();
        },
        [&] {
            script->expectMessage(QStringLiteral("Record Update Error"), ButtonNo);
            script->expectMessage(QStringLiteral("Changes will be lost!"), ButtonYes);
        });
    EXPECT_EQ(r, Response::Cancelled);
    // Three customers remain because the primed 51 was taken back.
    EXPECT_EQ(count(), 3);
}

// Through the data layer a delete request follows the relation rules: a customer with orders
// is refused (restrict) with the referential message, and one without is deleted.
TEST_P(FormWindowTest, DeleteRequestFollowsTheRelationRules)
{
    if (!dataLayer())
        GTEST_SKIP() << "relation rules belong to the data layer";
    // An ORDERS table of two long fields, ID and customer, whose one key runs on field 1 and then
    // field 0.
    store::TableDef orders;
    orders.name = QStringLiteral("ORDERS");
    orders.prefix = QStringLiteral("ORD");
    orders.openName = QStringLiteral("DATA\\Cust.hdb\\!ORDERS");
    orders.fields = {store::longField("ORD:ID"), store::longField("ORD:Customer")};
    orders.keys = {{"ORD:ByCustomer", {{1, false}, {0, false}}, true, false, false, false}};
    data::FILEMANAGER orderFile(orders);
    data::RELATIONMANAGER orderRelation(orderFile);
    // The customer relation links CusID to order field 1 with the modes None and Restrict. That
    // Restrict is what refuses the delete of a customer with orders below.
    relation.addRelation(orderRelation, data::RelationMode::None, data::RelationMode::Restrict, 0, {{CusID, 1}});
    // The order side links back from field 1 to CusID with no rules.
    orderRelation.addRelation(relation, data::RelationMode::None, data::RelationMode::None, 0, {{1, CusID}});
    ASSERT_EQ(orderFile.open(), Level::Benign);
    // Order 1 belongs to customer 2, the customer whose delete is refused.
    orderFile.rec().setNum(0, 1);
    orderFile.rec().setNum(1, 2);
    ASSERT_EQ(orderFile.table().add(), store::Ok);
    addNumbered(3);

    readCustomer(2);
    script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
    script->expectMessage(QStringLiteral("Referential Integrity Delete Error"), ButtonOk);
    // The delete is confirmed but refused: the referential message is shown and all three
    // customers remain.
    EXPECT_EQ(runForm(Request::Delete, nullptr), Response::Cancelled);
    EXPECT_EQ(count(), 3);

    readCustomer(3);
    script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
    // Customer 3 has no orders, so the confirmed delete completes.
    EXPECT_EQ(runForm(Request::Delete, nullptr), Response::Completed);
    EXPECT_EQ(count(), 2);
    orderFile.close();
}

TEST_P(FormWindowTest, SelectADateReturnsTheChosenDayOrKeepsItOnCancel)
{
    const int day = store::dayNumber(QDate(2024, 3, 15));
    // The calendar opens on the day passed in, and accepting returns the number of the newly
    // selected day.
    script->expectDialog(QStringLiteral("Select a Date"), [](QDialog& d) {
        auto& c = dynamic_cast<DateCalendar&>(d);
        EXPECT_EQ(c.calendar()->selectedDate(), QDate(2024, 3, 15));
        c.calendar()->setSelectedDate(QDate(2024, 4, 2));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(selectDate(day), store::dayNumber(QDate(2024, 4, 2)));
    // Rejecting returns the original day even though the selection was changed to 2025-01-01.
    script->expectDialog(QStringLiteral("Select a Date"), [](QDialog& d) {
        dynamic_cast<DateCalendar&>(d).calendar()->setSelectedDate(QDate(2025, 1, 1));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(selectDate(day), day);
}

// Each test runs once per backend, the store and the data layer, and the instances are named by
// backendName.
INSTANTIATE_TEST_SUITE_P(Backends, FormWindowTest, ::testing::Values(Backend::Store, Backend::DataLayer), backendName);

}  // namespace
