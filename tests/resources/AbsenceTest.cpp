// The absence form and list over a real data folder: priming from the main window's date, the
// end date that never falls before the start, the calendars, the driver list without crew-only
// people, view mode, and a one-day absence in the clash checks.
#include "../appdata/DiaryFixture.h"
#include "diary/ClashChecks.h"
#include "platform/Shell.h"
#include "resources/BrowseABSENCE.h"
#include "resources/UpdateABSENCE.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "ui/DateCalendar.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace hal;
using namespace hal::test;
namespace ABS = app::ABS;

namespace {

// The day these tests build on; absences() and the checks give other days as offsets from it, so
// k12March + 8 is 20 March.
const int k12March = store::dayNumber(QDate(2026, 3, 12));

class AbsenceTest : public DiaryTest {
protected:
    // Swaps in a launcher whose beep does nothing, then resets the shared globals and sets their
    // date, which a new absence form takes as its first From and To.
    void SetUp() override
    {
        DiaryTest::SetUp();
        platform::Launcher fake;
        fake.beep = [] {};
        platform::setLauncher(fake);
        app::globals() = app::Globals{};
        app::globals().date = k12March;
    }
    // Puts the real launcher back and clears the request, since both are process-wide and would
    // otherwise reach the next test.
    void TearDown() override
    {
        platform::resetLauncher();
        ui::globalRequest() = ui::Request::None;
        DiaryTest::TearDown();
    }
    static int day(const QDateEdit* box) { return store::dayNumber(box->date()); }
    // Every entry of a drop list in order, the blank one included.
    static QStringList names(const QComboBox* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
    // The ABSENCE table in driver-then-start order as Driver|From|To|Reason, each date turned into
    // days after k12March; an absence from k12March + 12 to the same day reads as 12|12.
    QStringList absences()
    {
        QStringList out;
        for (const QString& row : rows(app::absenceTable(), ABS::ByDriverFromDate,
                                       {QStringLiteral("ABS:Driver"), QStringLiteral("ABS:FromDate"),
                                        QStringLiteral("ABS:ToDate"), QStringLiteral("ABS:Reason")})) {
            const QStringList f = row.split('|');
            out << f[0] + QLatin1Char('|') + QString::number(f[1].toInt() - k12March) + QLatin1Char('|')
                       + QString::number(f[2].toInt() - k12March) + QLatin1Char('|') + f[3];
        }
        return out;
    }
};

TEST_F(AbsenceTest, ANewAbsenceStartsOnTheMainWindowsDateAndNeverEndsBeforeItStarts)
{
    addDriver(QStringLiteral("Ann"));
    addDriver(QStringLiteral("Carl"));
    addDriver(QStringLiteral("Gone"));
    markDriver(QStringLiteral("Carl"), app::DRI::CrewOnly);
    markDriver(QStringLiteral("Gone"), app::DRI::Archived);
    // Set before the form is built, so it opens to add a record.
    ui::globalRequest() = ui::Request::Insert;
    app::UpdateABSENCE form(*data);
    ASSERT_TRUE(form.initialise());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Record Will Be Added"));
    EXPECT_EQ(day(form.fromDate()), k12March);
    EXPECT_EQ(day(form.toDate()), k12March);
    // Crew-only people cannot be absent; hidden ones can.
    EXPECT_EQ(names(form.driverList()), (QStringList{QString(), QStringLiteral("Ann"), QStringLiteral("Gone")}));
    // The reason list is exactly the class's own list, in its order.
    EXPECT_EQ(names(form.reasonList()), app::UpdateABSENCE::reasons());

    // From moved from day 0 to day 8 drags To, still at day 0, up to day 8; To then set to day 3,
    // before From, goes back to day 8.
    form.fromDate()->setDate(store::dateOfDay(k12March + 8));
    EXPECT_EQ(day(form.toDate()), k12March + 8);
    form.toDate()->setDate(store::dateOfDay(k12March + 3));
    EXPECT_EQ(day(form.toDate()), k12March + 8);
    // The To calendar opens on To's current day 8 and the test picks day 10.
    script->expectDialog(QStringLiteral("Select a Date"), [](QDialog& d) {
        auto& c = static_cast<ui::DateCalendar&>(d);
        EXPECT_EQ(store::dayNumber(c.calendar()->selectedDate()), k12March + 8);
        c.calendar()->setSelectedDate(store::dateOfDay(k12March + 10));
        d.accept();
        return d.result();
    });
    form.toCalendar()->click();
    EXPECT_EQ(day(form.toDate()), k12March + 10);
    // From moved past To by the calendar pulls To along as well.
    script->expectDialog(QStringLiteral("Select a Date"), [](QDialog& d) {
        static_cast<ui::DateCalendar&>(d).calendar()->setSelectedDate(store::dateOfDay(k12March + 12));
        d.accept();
        return d.result();
    });
    form.fromCalendar()->click();
    EXPECT_EQ(day(form.toDate()), k12March + 12);

    form.driverList()->setCurrentIndex(form.driverList()->findText(QStringLiteral("Gone")));
    // Reason entry 2, which the last check shows stored as SICKNESS.
    form.reasonList()->setCurrentIndex(2);
    form.okButton()->click();
    EXPECT_EQ(form.response(), ui::Response::Completed);
    // Day 12 to day 12, for the archived driver the list kept.
    EXPECT_EQ(absences(), QStringList{QStringLiteral("Gone|12|12|SICKNESS")});
}

TEST_F(AbsenceTest, ViewModeLocksTheFormAndAnUnknownReasonIsKept)
{
    addDriver(QStringLiteral("Ann"));
    // An absence written straight to the table, with a reason given as text rather than picked
    // from the form's list.
    data::FILEMANAGER& m = open(app::absenceTable());
    m.rec().clear();
    m.rec().setText(ABS::Driver, QStringLiteral("Ann"));
    m.rec().setNum(ABS::FromDate, k12March);
    m.rec().setNum(ABS::ToDate, k12March + 1);
    m.rec().setText(ABS::Reason, QStringLiteral("TRAINING"));
    ASSERT_EQ(m.insert(), Level::Benign);

    // View request: the form opens on the record just inserted, as the checks on driver and reason
    // show.
    ui::globalRequest() = ui::Request::View;
    app::UpdateABSENCE form(*data);
    ASSERT_TRUE(form.initialise());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("View Record"));
    EXPECT_EQ(form.driverList()->currentText(), QStringLiteral("Ann"));
    EXPECT_EQ(form.reasonList()->currentText(), QStringLiteral("TRAINING"));
    // Each control that could change the record must be disabled; the object name says which one
    // failed.
    for (QWidget* w : std::initializer_list<QWidget*>{form.driverList(), form.driverButton(), form.fromCalendar(),
                                                      form.toCalendar(), form.reasonList()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The comment box is read-only rather than disabled, so its text can still be read.
    EXPECT_TRUE(form.commentBox()->isReadOnly());
    form.cancelForm();
}

TEST_F(AbsenceTest, AOneDayAbsenceFromTheListCountsInTheClashCheckForThatDayOnly)
{
    addDriver(QStringLiteral("Ann"));
    app::BrowseABSENCE list(*data);
    ASSERT_TRUE(list.initialise());
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Absences"));
    // The scripted form picks Ann and presses OK, leaving the primed dates, both k12March, and the
    // blank reason.
    script->expectDialog(QStringLiteral("UpdateABSENCE"), [](QDialog& d) {
        auto& form = static_cast<app::UpdateABSENCE&>(d);
        form.driverList()->setCurrentIndex(form.driverList()->findText(QStringLiteral("Ann")));
        form.okButton()->click();
        return d.result();
    });
    list.button(ui::Request::Insert)->click();
    ASSERT_EQ(list.list().rows().size(), 1u);
    const QString date = app::shortDateText(k12March);
    // Driver, from, to and the empty reason.
    EXPECT_EQ(list.list().rows()[0].values, (QStringList{QStringLiteral("Ann"), date, date, QString()}));

    // ClashChecks finds a driver by the name padded to 20 characters, as UTF-8 bytes.
    const QByteArray ann = store::fitText(QStringLiteral("Ann"), 20).toUtf8();
    // Days before, on and after the absence: only offset 0 may find Ann marked absent; a missing
    // tally on the other days also counts as not absent.
    for (int offset : {-1, 0, 1}) {
        app::ClashChecks tally(*data);
        tally.build(k12March + offset);
        const app::DriverTally* d = tally.findDriver(ann);
        EXPECT_EQ(d && d->isAbsent, offset == 0) << offset;
    }
}

}  // namespace
