// The job entry form, headless over a real data folder: new jobs over several days, the clash
// questions before saving, the box-run rules, the whole-job change, moving between days, the
// tick boxes from the options, view mode, the links it opens, copies, and another station's
// change while the form is open.
#include "../appdata/DiaryFixture.h"
#include "jobform/JobRecord.h"
#include "jobform/SpanDays.h"
#include "jobform/UpdateDIARY.h"
#include "platform/Shell.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

using namespace hal;
using namespace hal::test;
using app::UpdateDIARY;
namespace DIA = app::DIA;

namespace {

// Friday 6 March 2026.
const int kFriday = store::dayNumber(QDate(2026, 3, 6));

// Runs the job form on the fixture's data folder, with a launcher that records every target opened
// and counts beeps in place of the desktop.
class UpdateDiaryTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        platform::Launcher fake;
        fake.open = [this](const QString& target) {
            opened << target;
            return true;
        };
        fake.beep = [this] { ++beeps; };
        platform::setLauncher(fake);
        // Globals are reset before being set, so no state from an earlier test leaks in. The "All"
        // filter makes a new job prime as a Removal, and kFriday is the date a new job starts on.
        app::globals() = app::Globals{};
        app::globals().type = QStringLiteral("All");
        app::globals().date = kFriday;
        // Colours come from the defaults, so the header colour check later compares against known
        // values.
        for (int i = 0; i < app::OPT::ColourCount; ++i)
            app::globals().colours[size_t(i)] = app::OPT::defaultColours[size_t(i)];
        // A no-op edit still makes sure the options table and its record exist before any form
        // reads them.
        presetOptions([](store::Record&) {});
    }
    void TearDown() override
    {
        // The form goes first, before the base teardown removes the data folder it was built over.
        // The request is reset too, because openForm sets it globally.
        form.reset();
        platform::resetLauncher();
        ui::globalRequest() = ui::Request::None;
        DiaryTest::TearDown();
    }

    // Opens the options table, creating it when opening fails, and reads its first record in
    // stored order. A missing record is filled with defaults and later added; an existing one is
    // edited and put back. The ASSERTs return from this helper only, so a caller goes on after a
    // failure.
    void presetOptions(const std::function<void(store::Record&)>& edit)
    {
        store::Table t(app::optionsTable());
        if (t.open() != store::Ok) {
            ASSERT_EQ(t.create(), store::Ok);
            ASSERT_EQ(t.open(), store::Ok);
        }
        t.setOrder(-1);
        const bool exists = t.next() == store::Ok;
        if (!exists)
            app::setOptionsDefaults(t.rec(), QStringLiteral("4.14"));
        edit(t.rec());
        ASSERT_EQ(exists ? t.put() : t.add(), store::Ok);
    }

    // Opens the form for `request`; a change or view starts from the stored job-day `id`.
    UpdateDIARY& openForm(ui::Request request, int id = 0, bool copy = false)
    {
        // With an id, the job-day is fetched into the diary manager's record so the form starts
        // from it. The request and the primed flag travel through globals that initialise reads,
        // so they must be set before the form is built.
        data::FILEMANAGER& diary = open(app::diaryTable());
        if (id) {
            diary.rec().clear();
            diary.rec().setNum(DIA::DiaryID, id);
            EXPECT_EQ(diary.fetch(DIA::ByDiaryID), Level::Benign);
        }
        ui::globalRequest() = request;
        ui::globalBufferPrimed() = copy;
        form = std::make_unique<UpdateDIARY>(*data, copy);
        EXPECT_TRUE(form->initialise());
        return *form;
    }

    template <typename T>
    T* ctl(const char* name)
    {
        T* w = form->control<T>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { ctl<QPushButton>(name)->click(); }
    // Slot n counts from 1: 1 is DRI:DRIVER, 2 and 3 are DIA:DRIVER2 and DIA:DRIVER3. The item is
    // found by its data, the driver's name, not by its shown text.
    void setDriver(int n, const QString& name)
    {
        static const char* lists[] = {"DRI:DRIVER", "DIA:DRIVER2", "DIA:DRIVER3"};
        auto* list = ctl<QComboBox>(lists[n - 1]);
        const int i = list->findData(name);
        ASSERT_GE(i, 0) << name.toStdString();
        list->setCurrentIndex(i);
    }
    // The next "Multi-day Job" window is answered with `days` and the weekend boxes.
    void expectSpan(int days, bool saturday = false, bool sunday = false)
    {
        // Checks that the window opens at one day with Saturday unticked before entering the
        // answer.
        script->expectDialog(QStringLiteral("SpanDays"), [=](QDialog& d) {
            auto& w = static_cast<app::SpanDays&>(d);
            EXPECT_EQ(w.daysBox()->value(), 1);
            EXPECT_FALSE(w.saturdayBox()->isChecked());
            w.daysBox()->setValue(days);
            w.saturdayBox()->setChecked(saturday);
            w.sundayBox()->setChecked(sunday);
            d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
            return d.result();
        });
    }
    void expectWholeJob(bool whole)
    {
        // Checks the title and that This Day is the default button, then picks the asked-for
        // answer.
        script->expectDialog(QStringLiteral("MultiDayUpdate"), [whole](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Update multi-day job?"));
            EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("ThisDay"))->isDefault());
            d.findChild<QPushButton*>(whole ? QStringLiteral("WholeJob") : QStringLiteral("ThisDay"))->click();
            return d.result();
        });
    }

    // Stored job-days with a date, in date-and-depot-time order: "weekday|customer|...".
    QStringList jobDays(const QStringList& fields = {QStringLiteral("DIA:CustomerName")})
    {
        store::Table t(app::diaryTable());
        EXPECT_EQ(t.open(), store::Ok);
        t.setOrder(DIA::ByDateTime);
        QStringList out;
        while (t.next() == store::Ok) {
            // A record with no date is skipped, so a number held by an open form never appears in
            // the results.
            if (t.rec().num(DIA::Date) == store::NoDate)
                continue;  // a number taken by a form that is still open
            QStringList values{store::dateOfDay(int(t.rec().num(DIA::Date))).toString(QStringLiteral("ddd"))};
            for (const QString& f : fields)
                values << t.rec().asText(app::diaryTable().fieldIndex(f));
            out << values.join('|');
        }
        return out;
    }

    // A stored job of `days` days from `first` (weekdays only), all with one block id.
    std::vector<int> addJob(int first, int days, const QString& customer, qint64 volume)
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        const QString block = app::newBlockId();
        std::vector<int> ids;
        for (int date : app::jobDates(first, {days, false, false})) {
            EXPECT_EQ(m.prime(), Level::Benign);
            store::Record& r = m.rec();
            r.setText(DIA::BlockID, block);
            r.setText(DIA::Type, QStringLiteral("Removal"));
            r.setText(DIA::CustomerName, customer + QStringLiteral(" ") + QString::number(ids.size() + 1));
            r.setNum(DIA::Date, date);
            r.setNum(DIA::Volume, volume);
            EXPECT_EQ(m.insert(), Level::Benign);
            ids.push_back(int(r.num(DIA::DiaryID)));
        }
        return ids;
    }

    std::unique_ptr<UpdateDIARY> form;
    QStringList opened;
    int beeps = 0;
};

// One day on Friday, three days over the weekend, a Saturday start followed by Monday, and a
// two-day job with Saturday allowed.
TEST_F(UpdateDiaryTest, NewJobsRunOverTheDaysTheMultiDayWindowGives)
{
    const struct {
        int first;
        int days;
        bool saturday;
        QStringList expected;
    } cases[] = {
        {kFriday, 1, false, {QStringLiteral("Fri")}},
        {kFriday, 3, false, {QStringLiteral("Fri"), QStringLiteral("Mon"), QStringLiteral("Tue")}},
        {kFriday + 1, 2, false, {QStringLiteral("Sat"), QStringLiteral("Mon")}},
        {kFriday, 2, true, {QStringLiteral("Fri"), QStringLiteral("Sat")}},
    };
    addDriver(QStringLiteral("Dave"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.join(',').toStdString());
        app::globals().date = c.first;
        openForm(ui::Request::Insert);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Record Will Be Added"));
        EXPECT_EQ(ctl<QLabel>("MULTIDAYSTRING")->text(), QStringLiteral("Day 1 of 1"));
        EXPECT_EQ(ctl<QComboBox>("DIA:TYPE")->currentText(), QStringLiteral("Removal"));  // "All" primes a removal
        EXPECT_EQ(ctl<QSpinBox>("DIA:DEPOTTIME")->text(), QStringLiteral("07:30"));
        ctl<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Adams"));
        setDriver(1, QStringLiteral("Dave"));
        expectSpan(c.days, c.saturday);
        form->okButton()->click();
        EXPECT_EQ(form->response(), ui::Response::Completed);
        form.reset();

        // Every stored day should carry one 38-character block id, driver Dave, the session's user
        // as creator and the default depot time as a number.
        const QStringList days = jobDays({QStringLiteral("DIA:BlockID"), QStringLiteral("DIA:Driver1"),
                                          QStringLiteral("DIA:UserCreated"), QStringLiteral("DIA:DepotTime")});
        ASSERT_EQ(days.size(), c.expected.size());
        const QString block = days[0].section('|', 1, 1);
        EXPECT_EQ(block.size(), 38);
        for (int i = 0; i < days.size(); ++i) {
            EXPECT_EQ(days[i], c.expected[i] + QStringLiteral("|") + block + QStringLiteral("|Dave|John Smith|")
                                   + QString::number(app::OPT::DefaultDepotTimeValue));
        }
        // Start the next case on an empty diary.
        store::Table t(app::diaryTable());
        // Every row is erased between cases, so each case sees only its own days.
        ASSERT_EQ(t.open(), store::Ok);
        while (t.next() == store::Ok)
            ASSERT_EQ(t.erase(), store::Ok);
    }
}

TEST_F(UpdateDiaryTest, ANoToAClashStoresNothingAndApplyTwiceAsksOnlyOnce)
{
    addDriver(QStringLiteral("Dave"));
    addJobDay(QStringLiteral("Brown"), kFriday, {}, {QStringLiteral("Dave")});
    openForm(ui::Request::Insert);
    ctl<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Adams"));
    setDriver(1, QStringLiteral("Dave"));
    // Beneath the question: the other booking, so the person can decide here.
    expectSpan(1);
    // Brown already has Dave on Friday, so saving asks about the clash; No stores nothing and
    // leaves the form open.
    script->expectMessage(QStringLiteral("Driver clash!"), ButtonNo);
    click("SAVE");
    EXPECT_EQ(jobDays(), QStringList{QStringLiteral("Fri|Brown")});
    // An empty creator field shows the record was never stamped.
    EXPECT_TRUE(ctl<QLineEdit>("DIA:USERCREATED")->text().isEmpty());  // nothing stamped
    EXPECT_TRUE(script->shown().back().message.text.endsWith(QStringLiteral("Booked with: Brown (Removal)")));
    // The form is never shown in this headless run, so a zero result also counts as still open.
    EXPECT_TRUE(form->isVisible() || !form->result());  // still open

    expectSpan(1);
    script->expectMessage(QStringLiteral("Driver clash!"), ButtonYes);
    click("SAVE");
    EXPECT_EQ(jobDays(), (QStringList{QStringLiteral("Fri|Brown"), QStringLiteral("Fri|Adams")}));
    EXPECT_EQ(ctl<QLineEdit>("DIA:USERCREATED")->text(), QStringLiteral("John Smith"));
    // The count before the third save shows that an unchanged form asks nothing more.
    const size_t asked = script->shown().size();
    click("SAVE");  // nothing changed since: nothing asked, nothing written
    EXPECT_EQ(script->shown().size(), asked);

    // An edit after Apply amends the stored job-day rather than adding another.
    ctl<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Adams-Jones"));
    // The clash is asked again because Dave is still Brown's on Friday.
    script->expectMessage(QStringLiteral("Driver clash!"), ButtonYes);
    form->okButton()->click();
    EXPECT_EQ(form->response(), ui::Response::Completed);
    EXPECT_EQ(jobDays({QStringLiteral("DIA:CustomerName"), QStringLiteral("DIA:UserLastAmended")}),
              (QStringList{QStringLiteral("Fri|Brown|"), QStringLiteral("Fri|Adams-Jones|John Smith")}));
}

TEST_F(UpdateDiaryTest, BoxRunPromptsFollowTheRadioAndACollectionLosesItsLoadingAddress)
{
    const int id = addJobDay(QStringLiteral("Boxes"), kFriday, {}, {});
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        m.rec().clear();
        m.rec().setNum(DIA::DiaryID, id);
        ASSERT_EQ(m.fetch(DIA::ByDiaryID), Level::Benign);
        m.rec().setText(DIA::Type, QStringLiteral("Box Run"));
        m.rec().setText(DIA::BoxRunType, QStringLiteral("Delivery"));
        m.rec().setText(DIA::LoadingAddress, QStringLiteral("1 Mill Lane"));
        ASSERT_EQ(m.update(), Level::Benign);
    }
    openForm(ui::Request::Change, id);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Amend Record"));
    auto* loadingPrompt = ctl<QLabel>("LoadingPrompt");
    // For a Delivery the loading prompt is relabelled and only the loading address can be edited.
    EXPECT_EQ(loadingPrompt->text(), QStringLiteral("Delivery Address:"));
    EXPECT_EQ(ctl<QLabel>("UnloadingPrompt")->text(), QStringLiteral("Collection Address:"));
    EXPECT_TRUE(ctl<QPlainTextEdit>("DIA:LOADINGADDRESS")->isEnabled());
    EXPECT_FALSE(ctl<QPlainTextEdit>("DIA:UNLOADINGADDRESS")->isEnabled());

    // Collection swaps which address is open; on save the loading address is emptied, as
    // applyBoxRunRules does.
    ctl<QRadioButton>("Collection")->click();
    EXPECT_FALSE(ctl<QPlainTextEdit>("DIA:LOADINGADDRESS")->isEnabled());
    EXPECT_TRUE(ctl<QPlainTextEdit>("DIA:UNLOADINGADDRESS")->isEnabled());
    ctl<QPlainTextEdit>("DIA:UNLOADINGADDRESS")->setPlainText(QStringLiteral("9 Park Road"));
    form->okButton()->click();
    EXPECT_EQ(jobDays({QStringLiteral("DIA:BoxRunType"), QStringLiteral("DIA:LoadingAddress"),
                       QStringLiteral("DIA:UnloadingAddress")}),
              QStringList{QStringLiteral("Fri|Collection||9 Park Road")});

    // Another type: no box-run type, the usual prompts, both addresses open.
    form.reset();
    openForm(ui::Request::Change, id);
    ctl<QComboBox>("DIA:TYPE")->setCurrentText(QStringLiteral("Pack Up"));
    EXPECT_EQ(loadingPrompt = ctl<QLabel>("LoadingPrompt"), loadingPrompt);
    EXPECT_EQ(ctl<QLabel>("LoadingPrompt")->text(), QStringLiteral("Loading Address:"));
    EXPECT_FALSE(ctl<QWidget>("DIA:BOXRUNTYPE")->isEnabled());
    EXPECT_TRUE(ctl<QPlainTextEdit>("DIA:LOADINGADDRESS")->isEnabled());
    // The header takes the colour the options give the chosen type.
    EXPECT_EQ(form->headerColour(), app::globals().colour(app::OPT::PackUpColour));
    form->okButton()->click();
    EXPECT_EQ(jobDays({QStringLiteral("DIA:Type"), QStringLiteral("DIA:BoxRunType")}),
              QStringList{QStringLiteral("Fri|Pack Up|")});
}

TEST_F(UpdateDiaryTest, WholeJobCarriesOnlyTheChangedFieldsAndThisDayNothing)
{
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "Whole Job" : "This Day");
        // The second pass starts a week later, so its Monday-to-Wednesday job never shares days
        // with the first.
        const std::vector<int> ids = addJob(kFriday + 3 + (whole ? 0 : 7), 3, whole ? QStringLiteral("W") : QStringLiteral("T"), 100);
        openForm(ui::Request::Change, ids[1]);
        EXPECT_EQ(ctl<QLabel>("MULTIDAYSTRING")->text(), QStringLiteral("Day 2 of 3"));
        ctl<QSpinBox>("DIA:VOLUME")->setValue(250);
        expectWholeJob(whole);
        form->okButton()->click();
        form.reset();
        const QString p = whole ? QStringLiteral("W ") : QStringLiteral("T ");
        // Whole Job carries the new volume and the amending user to days 1 and 3; This Day leaves
        // them at 100 with no amender.
        const QString other = whole ? QStringLiteral("250|John Smith") : QStringLiteral("100|");
        const QStringList days = jobDays({QStringLiteral("DIA:CustomerName"), QStringLiteral("DIA:Volume"),
                                          QStringLiteral("DIA:UserLastAmended")});
        // contains is used because the second pass also sees the first pass's job in the table.
        EXPECT_TRUE(days.contains(QStringLiteral("Mon|") + p + QStringLiteral("1|") + other)) << days.join(' ').toStdString();
        EXPECT_TRUE(days.contains(QStringLiteral("Tue|") + p + QStringLiteral("2|250|John Smith")));
        EXPECT_TRUE(days.contains(QStringLiteral("Wed|") + p + QStringLiteral("3|") + other));
    }
}

// Previous is off on the first day and Next off on the last.
TEST_F(UpdateDiaryTest, MovingBetweenDaysAsksAboutUnsavedChanges)
{
    const std::vector<int> ids = addJob(kFriday + 3, 3, QStringLiteral("Adams"), 100);
    openForm(ui::Request::Change, ids[0]);
    EXPECT_FALSE(ctl<QPushButton>("VCR_PREVIOUSBUTTON")->isEnabled());
    click("VCR_NEXTBUTTON");
    EXPECT_EQ(ctl<QLabel>("MULTIDAYSTRING")->text(), QStringLiteral("Day 2 of 3"));
    EXPECT_EQ(ctl<QLineEdit>("DIA:CUSTOMERNAME")->text(), QStringLiteral("Adams 2"));
    EXPECT_TRUE(ctl<QPushButton>("VCR_PREVIOUSBUTTON")->isEnabled());

    ctl<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Changed"));
    // Cancel on the question stays on day 2 and keeps the unsaved edit.
    script->expectMessage(QStringLiteral("Record has changed!"), ButtonCancel);
    click("VCR_NEXTBUTTON");
    EXPECT_EQ(ctl<QLabel>("MULTIDAYSTRING")->text(), QStringLiteral("Day 2 of 3"));
    const Message& asked = script->shown().back().message;
    EXPECT_EQ(asked.text, QStringLiteral("Do you want to save your changes before changing day?"));
    EXPECT_EQ(asked.defaultButton, ButtonNo);
    EXPECT_EQ(asked.icon, MessageIcon::Warning);

    // Yes saves (this day only) and stays.
    script->expectMessage(QStringLiteral("Record has changed!"), ButtonYes);
    // Yes saves; the job has three days, so the whole-job question comes too, and This Day is
    // picked. The form stays on day 2.
    expectWholeJob(false);
    click("VCR_NEXTBUTTON");
    EXPECT_EQ(ctl<QLabel>("MULTIDAYSTRING")->text(), QStringLiteral("Day 2 of 3"));

    // No goes on without saving.
    ctl<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Lost"));
    // No drops the edit and moves on, so only "Changed" reaches the table.
    script->expectMessage(QStringLiteral("Record has changed!"), ButtonNo);
    click("VCR_NEXTBUTTON");
    EXPECT_EQ(ctl<QLabel>("MULTIDAYSTRING")->text(), QStringLiteral("Day 3 of 3"));
    EXPECT_FALSE(ctl<QPushButton>("VCR_NEXTBUTTON")->isEnabled());
    EXPECT_EQ(ctl<QLineEdit>("DIA:CUSTOMERNAME")->text(), QStringLiteral("Adams 3"));
    EXPECT_EQ(jobDays(), (QStringList{QStringLiteral("Mon|Adams 1"), QStringLiteral("Tue|Changed"),
                                      QStringLiteral("Wed|Adams 3")}));
}

TEST_F(UpdateDiaryTest, TickBoxesTakeTheirCaptionsFromTheOptionsAndAHiddenOneKeepsItsValue)
{
    // Box 5 loses its caption, and box 7 gets a caption, a description and the required flag.
    presetOptions([](store::Record& r) {
        r.setText(app::OPT::checkboxLong(5), QString());
        r.setText(app::OPT::checkboxLong(7), QStringLiteral("Piano"));
        r.setText(app::OPT::checkboxDesc(7), QStringLiteral("Piano to move"));
        r.setNum(app::OPT::checkboxReq(7), 1);
    });
    const int id = addJobDay(QStringLiteral("Adams"), kFriday, {}, {});
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        m.rec().clear();
        m.rec().setNum(DIA::DiaryID, id);
        ASSERT_EQ(m.fetch(DIA::ByDiaryID), Level::Benign);
        m.rec().setNum(DIA::checkbox(5), 1);
        ASSERT_EQ(m.update(), Level::Benign);
    }
    openForm(ui::Request::Change, id);
    // A box without a caption is hidden but its stored 1 is kept on save, as the last check shows.
    EXPECT_TRUE(ctl<QCheckBox>("DIA:CHECKBOX_05")->isHidden());
    EXPECT_TRUE(ctl<QCheckBox>("DIA:CHECKBOX_20")->isHidden());  // no caption in a first start's options
    auto* piano = ctl<QCheckBox>("DIA:CHECKBOX_07");
    EXPECT_FALSE(piano->isHidden());
    EXPECT_EQ(piano->text(), QStringLiteral("Piano"));
    EXPECT_EQ(ctl<QLabel>("KEY_07")->text(), QStringLiteral("Piano to move"));
    // The required flag turns the caption red; box 6 has none.
    EXPECT_TRUE(piano->styleSheet().contains(QStringLiteral("#ff0000")));
    EXPECT_FALSE(ctl<QCheckBox>("DIA:CHECKBOX_06")->styleSheet().contains(QStringLiteral("#ff0000")));
    piano->setChecked(true);
    form->okButton()->click();
    EXPECT_EQ(jobDays({QStringLiteral("DIA:Checkbox_05"), QStringLiteral("DIA:Checkbox_07")}),
              QStringList{QStringLiteral("Fri|1|1")});
}

TEST_F(UpdateDiaryTest, ViewModeDisablesEditingButKeepsTheLinksAndDaysUsable)
{
    const std::vector<int> ids = addJob(kFriday + 3, 2, QStringLiteral("Adams"), 100);
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        m.rec().clear();
        m.rec().setNum(DIA::DiaryID, ids[0]);
        ASSERT_EQ(m.fetch(DIA::ByDiaryID), Level::Benign);
        m.rec().setText(DIA::LoadingAddress, QStringLiteral("1 Mill Lane"));
        m.rec().setText(DIA::UnloadingAddress, QStringLiteral("12 High St\r\nLeeds"));
        ASSERT_EQ(m.update(), Level::Benign);
    }
    openForm(ui::Request::View, ids[0]);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("View Record"));
    for (const char* name : {"DIA:CUSTOMERNAME", "DIA:CUSTOMEREMAIL", "DIA:REFERENCE", "DIA:CREWNAMES"})
        EXPECT_TRUE(ctl<QLineEdit>(name)->isReadOnly()) << name;
    EXPECT_TRUE(ctl<QPlainTextEdit>("DIA:LOADINGADDRESS")->isReadOnly());
    // Editing controls, lookups and buttons that change the job are disabled.
    for (const char* name : {"DIA:TYPE", "DIA:STORAGE", "DIA:DATE", "CALENDAR", "DIA:VOLUME", "DIA:CHECKBOX_01",
                             "DIA:DEPOTTIME", "TRU:TRUCKREGNO", "DIA:DRIVER3", "DIA:CREWNUMBER", "DIA:CREWINFORMED",
                             "EMAILBUTTON", "LOOKUPLOADINGBUTTON", "LOADINGMAPBUTTON", "CHOOSECREWBUTTON"})
        EXPECT_FALSE(ctl<QWidget>(name)->isEnabled()) << name;
    // The unloading and route map links, the day buttons and Cancel stay usable, so a person can
    // look through the job without changing it.
    for (const char* name : {"UNLOADINGMAPBUTTON", "ROUTEMAPBUTTON", "VCR_NEXTBUTTON", "Cancel"})
        EXPECT_TRUE(ctl<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(form->okButton()->isHidden());
    EXPECT_TRUE(ctl<QPushButton>("SAVE")->isHidden());

    click("UNLOADINGMAPBUTTON");
    click("ROUTEMAPBUTTON");
    ASSERT_EQ(opened.size(), 2);
    // The address's line break becomes two %20s, and the route runs from the loading address to
    // the unloading one.
    EXPECT_EQ(opened[0], QStringLiteral("https://www.google.com/maps/search/?api=1&query=12%20High%20St%20%20Leeds"));
    EXPECT_EQ(opened[1], QStringLiteral("https://www.google.com/maps/dir/?api=1&origin=1%20Mill%20Lane"
                                        "&destination=12%20High%20St%20%20Leeds&travelmode=driving"));
    click("VCR_NEXTBUTTON");  // no question in view mode
    EXPECT_EQ(ctl<QLabel>("MULTIDAYSTRING")->text(), QStringLiteral("Day 2 of 2"));
    click("Cancel");  // closes at once
    EXPECT_EQ(form->response(), ui::Response::Cancelled);
}

// The archived truck and the crew-only driver are left out, and each list starts with an empty
// item. A job already holding the archived truck still shows it. A driver booked elsewhere that
// day keeps his bare name as the item text but gets a tooltip naming the other booking and a
// foreground colour.
TEST_F(UpdateDiaryTest, DropListsOfferOnlyLiveTrucksAndDriversButKeepAHiddenNameAndMarkTheBooked)
{
    addTruck(QStringLiteral("T1"));
    addTruck(QStringLiteral("T9 OLD"));
    addDriver(QStringLiteral("Dave"));
    addDriver(QStringLiteral("Olly"));
    addDriver(QStringLiteral("Carl"));
    {
        data::FILEMANAGER& t = open(app::truckTable());
        t.rec().clear();
        t.rec().setText(app::TRU::TruckRegNo, QStringLiteral("T9 OLD"));
        ASSERT_EQ(t.fetch(app::TRU::ByTruckRegNo), Level::Benign);
        t.rec().setNum(app::TRU::Archived, 1);
        ASSERT_EQ(t.update(), Level::Benign);
        data::FILEMANAGER& d = open(app::driverTable());
        d.rec().clear();
        d.rec().setText(app::DRI::Driver, QStringLiteral("Carl"));
        ASSERT_EQ(d.fetch(app::DRI::ByDriver), Level::Benign);
        d.rec().setNum(app::DRI::CrewOnly, 1);
        ASSERT_EQ(d.update(), Level::Benign);
    }
    addJobDay(QStringLiteral("Brown"), kFriday, {}, {QStringLiteral("Dave")});
    const int id = addJobDay(QStringLiteral("Adams"), kFriday, {QStringLiteral("T9 OLD")}, {});
    openForm(ui::Request::Change, id);
    auto items = [](QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    };
    EXPECT_EQ(items(ctl<QComboBox>("DIA:TRUCKREGNO2")), (QStringList{QString(), QStringLiteral("T1")}));
    EXPECT_EQ(items(ctl<QComboBox>("DIA:DRIVER3")), (QStringList{QString(), QStringLiteral("Dave"), QStringLiteral("Olly")}));
    EXPECT_EQ(ctl<QComboBox>("TRU:TRUCKREGNO")->currentText(), QStringLiteral("T9 OLD"));
    auto* drivers = ctl<QComboBox>("DRI:DRIVER");
    EXPECT_EQ(drivers->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("Brown (Removal)"));
    EXPECT_TRUE(drivers->itemData(1, Qt::ForegroundRole).isValid());
    EXPECT_EQ(drivers->itemText(1), QStringLiteral("Dave"));  // the name itself is what a job stores
    EXPECT_FALSE(drivers->itemData(2, Qt::ForegroundRole).isValid());  // Olly is free
    // OK with no change writes nothing and reports Cancelled, so the archived truck stays on the
    // job.
    form->okButton()->click();  // nothing changed: nothing written, the hidden truck stays
    EXPECT_EQ(form->response(), ui::Response::Cancelled);
    EXPECT_TRUE(jobDays({QStringLiteral("DIA:TruckRegNo1")}).contains(QStringLiteral("Fri|T9 OLD")));
}

TEST_F(UpdateDiaryTest, ACopyStartsAsANewJobWithTheHighlightedDaysValues)
{
    app::globals().type = QStringLiteral("Pack Up");
    // The source day is a week before kFriday, so it is also a Friday but a different one, with
    // its own volume, depot time and amended stamp.
    const std::vector<int> ids = addJob(kFriday - 7, 1, QStringLiteral("Adams"), 340);
    QString oldBlock;
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        m.rec().clear();
        m.rec().setNum(DIA::DiaryID, ids[0]);
        ASSERT_EQ(m.fetch(DIA::ByDiaryID), Level::Benign);
        app::stampAmended(m.rec(), QStringLiteral("Old Hand"), 5, 5);
        m.rec().setNum(DIA::DepotTime, store::timeNumber(11, 0));
        ASSERT_EQ(m.update(), Level::Benign);
        oldBlock = m.rec().text(DIA::BlockID);
    }
    openForm(ui::Request::Insert, ids[0], true);
    // The form primes the diary manager's shared record, so its values can be read there.
    const store::Record& r = data->access(app::diaryTable()).rec();
    // The copy gets a new number and block id, its date and type from the globals, the default
    // depot time and no amended stamp, but keeps the volume and customer.
    EXPECT_NE(r.num(DIA::DiaryID), ids[0]);
    EXPECT_NE(r.text(DIA::BlockID), oldBlock);
    EXPECT_EQ(r.num(DIA::Date), kFriday);
    EXPECT_EQ(r.text(DIA::Type), QStringLiteral("Pack Up"));
    EXPECT_EQ(r.num(DIA::DepotTime), app::OPT::DefaultDepotTimeValue);
    EXPECT_EQ(r.num(DIA::Volume), 340);
    EXPECT_EQ(r.text(DIA::CustomerName), QStringLiteral("Adams 1"));
    EXPECT_TRUE(r.text(DIA::UserLastAmended).isEmpty());
    EXPECT_EQ(r.num(DIA::DateLastAmended), 0);
    ctl<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Adams again"));
    expectSpan(1);
    form->okButton()->click();
    EXPECT_EQ(jobDays({QStringLiteral("DIA:CustomerName"), QStringLiteral("DIA:Volume"), QStringLiteral("DIA:UserCreated"),
                       QStringLiteral("DIA:UserLastAmended")}),
              (QStringList{QStringLiteral("Fri|Adams 1|340||Old Hand"), QStringLiteral("Fri|Adams again|340|John Smith|")}));
}

TEST_F(UpdateDiaryTest, CancelAfterApplyKeepsWhatWasStoredAndCancellingANewJobGivesItsNumberBack)
{
    openForm(ui::Request::Insert);
    ctl<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Adams"));
    // Cancel with unsaved edits asks first; Yes closes without storing, and the number taken for
    // the new job is given back, so the table stays empty.
    script->expectMessage(QStringLiteral("Changes will be lost!"), ButtonYes);
    click("Cancel");
    EXPECT_EQ(form->response(), ui::Response::Cancelled);
    form.reset();
    EXPECT_TRUE(rows(app::diaryTable(), DIA::ByDiaryID, {QStringLiteral("DIA:DiaryID")}).isEmpty());

    openForm(ui::Request::Insert);
    ctl<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Adams"));
    expectSpan(2);
    click("SAVE");
    // The job's days are there to move through at once.
    EXPECT_EQ(ctl<QLabel>("MULTIDAYSTRING")->text(), QStringLiteral("Day 1 of 2"));
    EXPECT_TRUE(ctl<QPushButton>("VCR_NEXTBUTTON")->isEnabled());
    click("Cancel");
    // Once a save has stored days, Cancel reports Completed and the stored days remain.
    EXPECT_EQ(form->response(), ui::Response::Completed);
    EXPECT_EQ(jobDays(), (QStringList{QStringLiteral("Fri|Adams"), QStringLiteral("Mon|Adams")}));
}

TEST_F(UpdateDiaryTest, TheCalendarReplacesTheDateAndSendEmailOpensAMailLink)
{
    const int id = addJobDay(QStringLiteral("Adams"), kFriday, {}, {});
    openForm(ui::Request::Change, id);
    ctl<QLineEdit>("DIA:CUSTOMEREMAIL")->setText(QStringLiteral("adams@example.org   "));
    // Trailing spaces are trimmed from the address and mailto: is put in front.
    click("EMAILBUTTON");
    EXPECT_EQ(opened, QStringList{QStringLiteral("mailto:adams@example.org")});

    script->expectDialog(QStringLiteral("SelectDate"), [](QDialog& d) {
        d.findChild<QCalendarWidget*>()->setSelectedDate(QDate(2026, 3, 10));
        d.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
        return d.result();
    });
    // Cancel in the date window leaves the date as it was; OK replaces it, and the job is stored
    // on Tuesday 10 March.
    click("CALENDAR");
    EXPECT_EQ(ctl<QDateEdit>("DIA:DATE")->date(), QDate(2026, 3, 6));
    script->expectDialog(QStringLiteral("SelectDate"), [](QDialog& d) {
        d.findChild<QCalendarWidget*>()->setSelectedDate(QDate(2026, 3, 10));
        d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return d.result();
    });
    click("CALENDAR");
    EXPECT_EQ(ctl<QDateEdit>("DIA:DATE")->date(), QDate(2026, 3, 10));
    form->okButton()->click();
    EXPECT_EQ(jobDays(), QStringList{QStringLiteral("Tue|Adams")});
}

// The name is trimmed and inserted at the cursor as " Dave,", and the cursor moves past it. "Ann,
// Bob" at 4 gives "Ann, Dave, Bob" with the cursor at 10. The last case cuts the 254-character
// result to 250, which keeps " D", and the cursor stops at 250.
TEST(CrewNamesTest, APickedNameGoesInAtTheCursorCutToTheFieldWidth)
{
    const struct {
        QString text;
        int cursor;
        QString expected;
        int expectedCursor;
    } cases[] = {
        {QString(), 0, QStringLiteral(" Dave,"), 6},
        {QStringLiteral("Ann, Bob"), 4, QStringLiteral("Ann, Dave, Bob"), 10},
        {QStringLiteral("Ann"), 3, QStringLiteral("Ann Dave,"), 9},
        {QString(248, QLatin1Char('x')), 248, QString(248, QLatin1Char('x')) + QStringLiteral(" D"), 250},
    };
    for (const auto& c : cases) {
        int cursor = c.cursor;
        EXPECT_EQ(app::insertCrewName(c.text, cursor, QStringLiteral("Dave   ")), c.expected);
        EXPECT_EQ(cursor, c.expectedCursor);
    }
}

}  // namespace

// Another station amends a job-day while this one has it open in the form.
HAL_TEST_CHILD(AmendCustomer)
{
    // Runs as a separate station process. Its first argument is the job-day number and its second
    // the new customer name. Exit codes: 2 if the table will not open, 3 if the fetch fails, 4 if
    // the update fails, 0 on success.
    Station station;
    data::FILEMANAGER& m = station.data->access(app::diaryTable());
    if (m.open() != Level::Benign)
        return 2;
    m.rec().clear();
    m.rec().setNum(DIA::DiaryID, args.value(0).toInt());
    if (m.fetch(DIA::ByDiaryID) != Level::Benign)
        return 3;
    m.rec().setText(DIA::CustomerName, args.value(1));
    const bool ok = m.update() == Level::Benign;
    m.close();
    return ok ? 0 : 4;
}

namespace {

TEST_F(UpdateDiaryTest, AnotherStationsChangeWhileTheFormIsOpenIsShownAndTheUsersValuesRecalled)
{
    const int id = addJobDay(QStringLiteral("Adams"), kFriday, {}, {});
    openForm(ui::Request::Change, id);
    auto child = startChild(QStringLiteral("AmendCustomer"), {QString::number(id), QStringLiteral("Adams (other)")});
    // Waits up to 30 seconds, then shows the child's error output if it did not exit with 0.
    ASSERT_TRUE(child->waitForFinished(30000));
    ASSERT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();

    ctl<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Adams (mine)"));
    // The record changed under the form, so OK reports it was not updated; the form shows the
    // other station's value and stays open.
    script->expectMessage(QStringLiteral("Record Was Not Updated"), ButtonOk);
    form->okButton()->click();
    EXPECT_NE(form->response(), ui::Response::Completed);
    EXPECT_EQ(ctl<QLineEdit>("DIA:CUSTOMERNAME")->text(), QStringLiteral("Adams (other)"));
    EXPECT_EQ(jobDays(), QStringList{QStringLiteral("Fri|Adams (other)")});

    // Ctrl+H brings the user's value back; OK then stores it over the other station's.
    form->recallHistory(ctl<QLineEdit>("DIA:CUSTOMERNAME"));
    EXPECT_EQ(ctl<QLineEdit>("DIA:CUSTOMERNAME")->text(), QStringLiteral("Adams (mine)"));
    form->okButton()->click();
    EXPECT_EQ(form->response(), ui::Response::Completed);
    EXPECT_EQ(jobDays(), QStringList{QStringLiteral("Fri|Adams (mine)")});
}

}  // namespace
