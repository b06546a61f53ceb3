// Booking, showing and deleting a job through the program's own windows, wired as the program
// wires them: a fresh data folder, the first user, the login, the main window and the job form.
#include "SessionFixture.h"
#include "diary/BrowseDIARY.h"
#include "jobform/InstallJobForm.h"
#include "jobform/SpanDays.h"
#include "jobform/UpdateDIARY.h"
#include "store/DayNumbers.h"
#include "ui/PagedList.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace hal;
using namespace hal::test;

namespace {

class JobFormEndToEndTest : public MainWindowTest {
protected:
    QStringList customersOn(int day)
    {
        window->setDate(day);
        QStringList out;
        for (const ui::ListRow& row : window->dayRows().rows())
            out << row.values.value(app::BrowseDIARY::ColCustomer);
        return out;
    }
    QStringList archived()
    {
        QStringList out;
        for (const QString& row :
             rows(app::archiveTable(), 0, {QStringLiteral("ARC:CustomerName"), QStringLiteral("ARC:Date")}))
            out << row.section('|', 0, 0) + QLatin1Char('|')
                       + store::dateOfDay(row.section('|', 1, 1).toInt()).toString(QStringLiteral("ddd"));
        return out;
    }
};

TEST_F(JobFormEndToEndTest, ATwoDayJobIsBookedShownOnBothDaysAndDeletedDayByDayIntoTheArchive)
{
    ASSERT_TRUE(app::securityFileMissing());
    expectFirstUser();
    expectLogin(QStringLiteral("FAY"), QStringLiteral("FAY"));
    window = std::make_unique<app::BrowseDIARY>(*data);
    window->endProgram = [] {};
    app::installJobForm(*window, *data);
    ASSERT_TRUE(window->openWindow());
    window->resize(1200, 800);
    window->show();

    // Thursday 5 March 2026: the job runs Thursday and Friday.
    const int thursday = store::dayNumber(QDate(2026, 3, 5));
    window->setDate(thursday);
    ASSERT_TRUE(window->button(QStringLiteral("Insert"))->isEnabled());
    script->expectDialog(QStringLiteral("UpdateDIARY"), [](QDialog& d) {
        auto& form = static_cast<app::UpdateDIARY&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Record Will Be Added"));
        form.control<QLineEdit>("DIA:CUSTOMERNAME")->setText(QStringLiteral("Adams"));
        form.okButton()->click();
        return d.result();
    });
    script->expectDialog(QStringLiteral("SpanDays"), [](QDialog& d) {
        static_cast<app::SpanDays&>(d).daysBox()->setValue(2);
        d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        return d.result();
    });
    window->button(QStringLiteral("Insert"))->click();
    EXPECT_EQ(customersOn(thursday), QStringList{QStringLiteral("Adams")});
    EXPECT_EQ(customersOn(thursday + 1), QStringList{QStringLiteral("Adams")});
    EXPECT_EQ(rows(app::diaryTable(), app::DIA::ByDiaryID, {QStringLiteral("DIA:UserCreated")}),
              (QStringList{QStringLiteral("Fay First"), QStringLiteral("Fay First")}));

    // A double-click opens Friday's day for amending, as the second day of the job.
    script->expectDialog(QStringLiteral("UpdateDIARY"), [](QDialog& d) {
        auto& form = static_cast<app::UpdateDIARY&>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Amend Record"));
        EXPECT_EQ(form.control<QLineEdit>("DIA:CUSTOMERNAME")->text(), QStringLiteral("Adams"));
        EXPECT_EQ(form.control<QLabel>("MULTIDAYSTRING")->text(), QStringLiteral("Day 2 of 2"));
        form.cancelButton()->click();
        return d.result();
    });
    QWidget* rows = window->dayView()->viewport();
    const QRect first =
        window->dayView()->visualRect(window->dayView()->model()->index(0, app::BrowseDIARY::ColCustomer));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The double-click as a mouse gives it: a click, then the second press that doubles it.
    QTest::mouseClick(rows, Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(rows, Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(script->scriptDone());

    // Friday's day, from the popup: only this day goes (into the archive).
    {
        const std::unique_ptr<QMenu> popup(window->dayPopup());
        QAction* remove = popup->findChild<QAction*>(QStringLiteral("Delete"));
        ASSERT_TRUE(remove && remove->isEnabled());
        script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
        script->expectDialog(QStringLiteral("MultiDayDelete"), [](QDialog& d) {
            d.findChild<QPushButton*>(QStringLiteral("ThisDay"))->click();
            return d.result();
        });
        remove->trigger();
    }
    EXPECT_TRUE(customersOn(thursday + 1).isEmpty());
    EXPECT_EQ(customersOn(thursday), QStringList{QStringLiteral("Adams")});
    EXPECT_EQ(archived(), QStringList{QStringLiteral("Adams|Fri")});

    // Thursday's, the job's last day: no question about the rest of the job.
    script->expectMessage(QStringLiteral("Confirm Delete"), ButtonYes);
    window->button(QStringLiteral("Delete"))->click();
    EXPECT_TRUE(customersOn(thursday).isEmpty());
    EXPECT_EQ(archived(), (QStringList{QStringLiteral("Adams|Fri"), QStringLiteral("Adams|Thu")}));
}

}  // namespace
