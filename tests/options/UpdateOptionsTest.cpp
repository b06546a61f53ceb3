// "Options" headless over a real OPTIONS record: the tab-name fill, the colour dialog, the
// colour defaults with Cancel and OK, the preview, the cipher test, view mode, the refused
// requests, and another station's change while the window is open.
#include "../appdata/DiaryFixture.h"
#include "options/Lightness.h"
#include "options/UpdateOPTIONS.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace hal;
using namespace hal::app;
using namespace hal::test;

// Another station renames the first own job type.
HAL_TEST_CHILD(renameUserType)
{
    // Runs in a separate process started by the conflict test, so its update stands for another
    // station's change. It reads the first record the same way stored() does. It exits with 2 if
    // opening or reading fails and 3 if the update fails. The parent accepts only 0.
    Station station;
    data::FILEMANAGER& m = station.data->access(optionsTable());
    if (m.open() != Level::Benign || m.setOrder(-1) != Level::Benign || m.next() != Level::Benign)
        return 2;
    m.rec().setText(OPT::UserType1, args.value(0));
    const bool ok = m.update() == Level::Benign;
    m.close();
    return ok ? 0 : 3;
}

namespace {

// Differs from the stored default, so pressing Defaults visibly changes the shown colour.
constexpr int kOwnColour = 0x123456;

class UpdateOptionsTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        // Globals are reset to empty so a later check can tell whether OK or Cancel copied
        // anything into them. An untouched colour reads 0.
        globals() = Globals{};
        store::Table t(optionsTable());
        ASSERT_EQ(t.create(), store::Ok);
        ASSERT_EQ(t.open(), store::Ok);
        // The record starts from the program defaults and then gets its own colour, coloured tabs
        // switched on, and a second job type whose tab name was typed by hand. The tab-name test
        // relies on that hand-typed name.
        setOptionsDefaults(t.rec(), QStringLiteral("4.14"));
        t.rec().setNum(OPT::DefaultColour, kOwnColour);
        t.rec().setNum(OPT::ColourTabs, 1);
        t.rec().setText(OPT::UserType2, QStringLiteral("Storage"));
        t.rec().setText(OPT::UserType2TabName, QStringLiteral("In Store"));
        ASSERT_EQ(t.add(), store::Ok);
    }
    void TearDown() override
    {
        // openOptions sets the program-wide request, so it is put back to None here to keep it
        // from reaching the next test.
        ui::globalRequest() = ui::Request::None;
        DiaryTest::TearDown();
    }
    // Opens the table afresh, so the result is what was written to the store rather than what the
    // window still shows.
    store::Record stored()
    {
        store::Table t(optionsTable());
        EXPECT_EQ(t.open(), store::Ok);
        t.setOrder(-1);
        EXPECT_EQ(t.next(), store::Ok);
        return t.rec();
    }
    // Opens the window for `request` and runs `handler` inside it.
    ui::Response openOptions(ui::Request request, std::function<void(UpdateOPTIONS&)> handler)
    {
        // The handler is registered before call, because call brings up the window and the script
        // hands the dialog to the handler by its name. The dialog's result is what the handler
        // returns.
        script->expectDialog(QStringLiteral("UpdateOPTIONS"), [handler](QDialog& d) {
            handler(static_cast<UpdateOPTIONS&>(d));
            return d.result();
        });
        ui::globalRequest() = request;
        return UpdateOPTIONS::call(*data, nullptr);
    }
    static QLineEdit* entry(UpdateOPTIONS& w, int field)
    {
        // Finds a field's line edit by the field's name in the options table description, indexed
        // by the OPT field number.
        return w.control<QLineEdit>(optionsTable().fields[size_t(field)].name);
    }
    // Unpacks the box's packed "colour" property, red in the low byte, into a QColor so it can be
    // compared with channel values.
    static QColor boxColour(QWidget* box) { return QColor(box->property("colour").toInt() & 0xFF,
                                                          (box->property("colour").toInt() >> 8) & 0xFF,
                                                          (box->property("colour").toInt() >> 16) & 0xFF); }
};

TEST_F(UpdateOptionsTest, LeavingATypeNameFillsOnlyABlankTabName)
{
    const ui::Response r = openOptions(ui::Request::Change, [](UpdateOPTIONS& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Options"));
        QStringList tabs;
        for (int i = 0; i < w.tabs()->count(); ++i)
            tabs << w.tabs()->tabText(i);
        EXPECT_EQ(tabs, (QStringList{"General", "Tick Boxes", "Advanced"}));
        // The trailing blanks are dropped and an "s" is added to make the tab name, giving
        // "Shreddings". The program-wide copy later reads "Shredding".
        entry(w, OPT::UserType1)->setText(QStringLiteral("Shredding  "));
        emit entry(w, OPT::UserType1)->editingFinished();
        EXPECT_EQ(entry(w, OPT::UserType1TabName)->text(), QStringLiteral("Shreddings"));
        // The second type already has a tab name typed by hand, so renaming the type leaves "In
        // Store" in place.
        entry(w, OPT::UserType2)->setText(QStringLiteral("Storage Job"));
        emit entry(w, OPT::UserType2)->editingFinished();
        EXPECT_EQ(entry(w, OPT::UserType2TabName)->text(), QStringLiteral("In Store"));
        emit entry(w, OPT::UserType3)->editingFinished();  // blank: not in use
        EXPECT_EQ(entry(w, OPT::UserType3TabName)->text(), QString());
        w.okButton()->click();
    });
    EXPECT_EQ(r, ui::Response::Completed);
    const store::Record s = stored();
    EXPECT_EQ(s.text(OPT::UserType1TabName), QStringLiteral("Shreddings"));
    EXPECT_EQ(s.text(OPT::UserType2), QStringLiteral("Storage Job"));
    // OK refreshed the program-wide copies.
    EXPECT_EQ(globals().userTypes[0], QStringLiteral("Shredding"));
    EXPECT_EQ(globals().userTypeTabNames[1], QStringLiteral("In Store"));
    // This copy was reset to 0 in SetUp, so it shows that OK copied the stored colours into
    // globals.
    EXPECT_EQ(globals().colour(OPT::DefaultColour), kOwnColour);
}

TEST_F(UpdateOptionsTest, ColourDefaultsThenCancelLeaveTheStoredColours)
{
    openOptions(ui::Request::Change, [this](UpdateOPTIONS& w) {
        EXPECT_EQ(w.shownColour(OPT::DefaultColour), kOwnColour);
        // Defaults resets every colour and switches off coloured tabs. The shown default colour
        // and the box's separate channels (128, 159, 230) describe the same packed value.
        w.control<QPushButton>(QStringLiteral("Defaults"))->click();
        EXPECT_EQ(w.shownColour(OPT::DefaultColour), 15114112);
        EXPECT_EQ(boxColour(w.colourBox(OPT::DefaultColour)), QColor(128, 159, 230));
        EXPECT_FALSE(w.control<QCheckBox>(QStringLiteral("OPT:ColourTabs"))->isChecked());
        // The message is expected before Cancel is clicked because Cancel asks about discarding
        // changes. Yes confirms the discard.
        script->expectMessage(QStringLiteral("Changes will be lost!"), ButtonYes);
        w.cancelButton()->click();
    });
    const store::Record s = stored();
    EXPECT_EQ(s.num(OPT::DefaultColour), kOwnColour);
    EXPECT_EQ(s.num(OPT::ColourTabs), 1);
    EXPECT_EQ(globals().colour(OPT::DefaultColour), 0);  // nothing copied on Cancel

    // Defaults then OK stores every default colour.
    openOptions(ui::Request::Change, [](UpdateOPTIONS& w) {
        w.control<QPushButton>(QStringLiteral("Defaults"))->click();
        w.okButton()->click();
    });
    const store::Record after = stored();
    // Every colour field is compared with the default table at the same index.
    for (int i = 0; i < OPT::ColourCount; ++i)
        EXPECT_EQ(after.num(OPT::colourFields[size_t(i)]), OPT::defaultColours[size_t(i)]);
    EXPECT_EQ(after.num(OPT::ColourTabs), 0);
}

TEST_F(UpdateOptionsTest, AColourBoxAsksSelectAColorAndKeepsTheChoice)
{
    openOptions(ui::Request::Change, [this](UpdateOPTIONS& w) {
        // A second dialog handler is nested inside the window handler for the colour dialog opened
        // by the box click.
        script->expectDialog(QStringLiteral("Select A Color"), [](QDialog& d) {
            auto& dialog = static_cast<QColorDialog&>(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Select A Color"));
            EXPECT_EQ(dialog.currentColor(), QColor(255, 0, 0));  // starts at the current value
            dialog.setCurrentColor(QColor(10, 20, 30));
            d.accept();
            return d.result();
        });
        w.colourBox(OPT::FullyBookedColour)->click();
        // The chosen colour is packed red-low: 10 | 20 << 8 | 30 << 16.
        EXPECT_EQ(w.shownColour(OPT::FullyBookedColour), 10 | (20 << 8) | (30 << 16));
        // A cancelled dialog changes nothing.
        script->expectDialog(QStringLiteral("Select A Color"), [](QDialog& d) {
            static_cast<QColorDialog&>(d).setCurrentColor(QColor(1, 1, 1));
            d.reject();
            return d.result();
        });
        w.colourBox(OPT::FullyBookedColour)->click();
        EXPECT_EQ(w.shownColour(OPT::FullyBookedColour), 10 | (20 << 8) | (30 << 16));
        w.okButton()->click();
    });
    // After OK the choice reaches both the stored record and the program-wide copy.
    EXPECT_EQ(stored().num(OPT::FullyBookedColour), 10 | (20 << 8) | (30 << 16));
    EXPECT_EQ(globals().colour(OPT::FullyBookedColour), 10 | (20 << 8) | (30 << 16));
}

TEST_F(UpdateOptionsTest, PreviewAndCipherTest)
{
    openOptions(ui::Request::Change, [this](UpdateOPTIONS& w) {
        // The preview boxes use the record's own default colour. They are lightened and darkened
        // by the lightness value, which starts at 50.
        EXPECT_EQ(w.lightnessEntry()->value(), 50);
        EXPECT_EQ(w.lighterBox()->property("colour").toInt(), lighten(kOwnColour, 50));
        // 150 acts as 100, so every channel lightens to 255 and darkening leaves the colour as it
        // is. -50 then acts as 50.
        w.lightnessEntry()->setValue(150);
        EXPECT_EQ(w.lighterBox()->property("colour").toInt(), 0xFFFFFF);
        EXPECT_EQ(w.darkerBox()->property("colour").toInt(), kOwnColour);
        w.lightnessEntry()->setValue(-50);
        EXPECT_EQ(w.darkerBox()->property("colour").toInt(), darken(kOwnColour, 50));

        // The Test button shows a "DEBUG" message with the encrypted and decrypted forms of this
        // text. Only the decrypted ending is checked, so the encrypted form is not pinned.
        w.control<QLineEdit>(QStringLiteral("LOC:TestString"))->setText(QStringLiteral("Mrs Archer, 1 High St"));
        script->expectMessage(QStringLiteral("DEBUG"), ButtonOk);
        w.control<QPushButton>(QStringLiteral("Test"))->click();
        const QString text = script->shown().back().message.text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Encrypted = "))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\nDecrypted = Mrs Archer, 1 High St"))) << text.toStdString();

        w.control<QPushButton>(QStringLiteral("CalendarDefaults"))->click();
        EXPECT_EQ(w.control<QSpinBox>(QStringLiteral("OPT:CalendarXOffset"))->value(), 0);
        w.cancelButton()->click();  // nothing of the record changed: no question
    });
}

TEST_F(UpdateOptionsTest, ViewModeAndRefusedRequests)
{
    // In view mode the title changes, OK is hidden and the editing controls are read-only or
    // disabled. Only Cancel can close the window, and the result is Cancelled.
    const ui::Response r = openOptions(ui::Request::View, [](UpdateOPTIONS& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("View Options"));
        EXPECT_TRUE(w.okButton()->isHidden());
        EXPECT_TRUE(entry(w, OPT::UserType1)->isReadOnly());
        EXPECT_FALSE(w.control<QPushButton>(QStringLiteral("Defaults"))->isEnabled());
        EXPECT_FALSE(w.colourBox(OPT::ClashColour)->isEnabled());
        EXPECT_FALSE(w.control<QCheckBox>(QStringLiteral("OPT:ColourTabs"))->isEnabled());
        EXPECT_TRUE(w.cancelButton()->isEnabled());
        w.cancelButton()->click();
    });
    EXPECT_EQ(r, ui::Response::Cancelled);

    struct Refusal {
        ui::Request request;
        const char* text;
    };
    // Insert and Delete register no dialog handler; each call must show only the "Invalid Request"
    // message with its own text and return Cancelled.
    for (const Refusal& c : {Refusal{ui::Request::Insert, "This form cannot be used to insert a record"},
                             Refusal{ui::Request::Delete, "This form cannot be used to delete a record"}}) {
        script->expectMessage(QStringLiteral("Invalid Request"), ButtonOk);
        ui::globalRequest() = c.request;
        EXPECT_EQ(UpdateOPTIONS::call(*data, nullptr), ui::Response::Cancelled);
        EXPECT_EQ(script->shown().back().message.text, QString::fromLatin1(c.text));
    }
    // Confirms every expected message and dialog in the script was used.
    EXPECT_TRUE(script->scriptDone());
}

TEST_F(UpdateOptionsTest, AnotherStationsChangeEndsInTheFormsConflictPath)
{
    openOptions(ui::Request::Change, [this](UpdateOPTIONS& w) {
        // The other station's rename runs while this window holds the record open, and waits up to
        // 30 seconds.
        auto child = startChild(QStringLiteral("renameUserType"), {QStringLiteral("Piano Move")});
        ASSERT_TRUE(child->waitForFinished(30000));
        ASSERT_EQ(child->exitCode(), 0) << child->readAllStandardError().toStdString();
        entry(w, OPT::UserType1)->setText(QStringLiteral("Mine"));
        // The first OK fails with this message and reloads the other station's value.
        // recallHistory then brings back the text typed here, and the second OK stores it over the
        // other station's change.
        script->expectMessage(QStringLiteral("Record Was Not Updated"), ButtonOk);
        w.okButton()->click();
        EXPECT_NE(w.response(), ui::Response::Completed);
        EXPECT_EQ(entry(w, OPT::UserType1)->text(), QStringLiteral("Piano Move"));
        w.recallHistory(entry(w, OPT::UserType1));
        EXPECT_EQ(entry(w, OPT::UserType1)->text(), QStringLiteral("Mine"));
        w.okButton()->click();
        EXPECT_EQ(w.response(), ui::Response::Completed);
    });
    EXPECT_EQ(stored().text(OPT::UserType1), QStringLiteral("Mine"));
}

}  // namespace
