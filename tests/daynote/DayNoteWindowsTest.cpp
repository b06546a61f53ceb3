// "Day Notes" and "Day Note Details" over a real DAYNOTE: date order, a new note, amending,
// view mode.
#include "../appdata/DiaryFixture.h"
#include "daynote/BrowseDAYNOTE.h"
#include "daynote/UpdateDAYNOTE.h"
#include "store/DayNumbers.h"

#include <QDateEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace hal;
using namespace hal::app;
using namespace hal::test;

namespace {

// Day number of 6 March 2026. Note texts and expected rows are written relative to it.
const int kDay = store::dayNumber(QDate(2026, 3, 6));

class DayNoteWindowsTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        data::FILEMANAGER& notes = open(dayNoteTable());
        // The later day is inserted first, so the date order shown in the list comes from the key
        // and not from the insertion order. The texts become "note 7" and "note 0".
        for (int day : {kDay + 7, kDay}) {
            notes.rec().clear();
            notes.rec().setNum(DAY::Date, day);
            notes.rec().setText(DAY::Note, QStringLiteral("note %1").arg(day - kDay));
            ASSERT_EQ(notes.insert(), Level::Benign);
        }
    }
    void TearDown() override
    {
        // Resets the shared request so a value left by this test cannot change the next one.
        ui::globalRequest() = ui::Request::None;
        DiaryTest::TearDown();
    }
    // Formats a day number the way the list shows dates, in the system locale's short format.
    static QString shortDate(int day) { return QLocale::system().toString(store::dateOfDay(day), QLocale::ShortFormat); }
    // Collects the first column of each list row, which holds the date.
    static QStringList shown(BrowseDAYNOTE& w)
    {
        QStringList out;
        for (const ui::ListRow& r : w.list().rows())
            out << r.values[0];
        return out;
    }
    // Stored notes in date order, each as "date|note".
    QStringList stored() { return rows(dayNoteTable(), DAY::ByDate, {"DAY:Date", "DAY:Note"}); }
};

TEST_F(DayNoteWindowsTest, ListInDateOrderWithNewAmendAndView)
{
    ui::globalRequest() = ui::Request::None;
    BrowseDAYNOTE w(*data);
    // Everything inside this callback runs while the browse dialog is open; run() at the end
    // starts it.
    script->expectDialog(QStringLiteral("BrowseDAYNOTE"), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Day Notes"));
        EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("ByDate"));
        EXPECT_EQ(shown(w), (QStringList{shortDate(kDay), shortDate(kDay + 7)}));
        // The second list row is shaded with QColor(221, 230, 249).
        EXPECT_EQ(w.model().data(w.model().index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(221, 230, 249));

        script->expectDialog(QStringLiteral("UpdateDAYNOTE"), [](QDialog& f) {
            auto& form = static_cast<UpdateDAYNOTE&>(f);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Record Will Be Added"));
            // 9 March is kDay + 3, so the new note lands between the two existing ones in the
            // list.
            form.dateEntry()->setDate(QDate(2026, 3, 9));
            form.noteEntry()->setPlainText(QStringLiteral("Lorry in for MOT"));
            form.okButton()->click();
            return f.result();
        });
        w.button(ui::Request::Insert)->click();
        EXPECT_EQ(shown(w), (QStringList{shortDate(kDay), shortDate(kDay + 3), shortDate(kDay + 7)}));

        // Home selects the first row (kDay), so the Change form opens on "note 0".
        QTest::keyClick(w.view(), Qt::Key_Home);
        script->expectDialog(QStringLiteral("UpdateDAYNOTE"), [](QDialog& f) {
            auto& form = static_cast<UpdateDAYNOTE&>(f);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Amend Record"));
            EXPECT_EQ(form.tabs()->tabText(1), QStringLiteral("Note"));
            EXPECT_EQ(form.noteEntry()->toPlainText(), QStringLiteral("note 0"));
            form.noteEntry()->setPlainText(QStringLiteral("Fully booked by noon"));
            form.okButton()->click();
            return f.result();
        });
        w.button(ui::Request::Change)->click();

        // The View request opens the same form read-only, with OK hidden; it is closed with
        // Cancel, so nothing is saved.
        script->expectDialog(QStringLiteral("UpdateDAYNOTE"), [](QDialog& f) {
            auto& form = static_cast<UpdateDAYNOTE&>(f);
            EXPECT_TRUE(form.noteEntry()->isReadOnly());
            EXPECT_TRUE(form.dateEntry()->isReadOnly());
            EXPECT_TRUE(form.okButton()->isHidden());
            form.cancelButton()->click();
            return f.result();
        });
        w.button(ui::Request::View)->click();
        w.closeButton()->click();
        return d.result();
    });
    // Blocks until the callback clicks Close; the checks below then read the table directly.
    w.run();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("%1|Fully booked by noon").arg(kDay),
                                     QStringLiteral("%1|Lorry in for MOT").arg(kDay + 3),
                                     QStringLiteral("%1|note 7").arg(kDay + 7)}));
}

}  // namespace
