#pragma once
// The main window as the program wires it (job form and sheets), on a fresh data folder with a
// Supervisor logged in; sheets are run through the window's own buttons and menus, and what
// they print is read back from the PDF their preview saves.
#include "../diary/SessionFixture.h"
#include "diary/BrowseDIARY.h"
#include "jobform/InstallJobForm.h"
#include "report/RecordProcess.h"
#include "report/ReportPreview.h"
#include "reports/InstallReports.h"
#include "store/DayNumbers.h"

#include <QAction>
#include <QMenu>
#include <QProcess>

namespace hal::test {

class SheetsTest : public MainWindowTest {
protected:
    // Monday 2 March 2026.
    const int monday = store::dayNumber(QDate(2026, 3, 2));

    void SetUp() override
    {
        SessionTest::SetUp();
        createSupervisor();
    }

    // OPTIONS as a first start makes them, changed by `edit`, before the window opens.
    void presetOptions(const std::function<void(store::Record&)>& edit)
    {
        store::Table t(app::optionsTable());
        ASSERT_EQ(t.create(), store::Ok);
        ASSERT_EQ(t.open(), store::Ok);
        app::setOptionsDefaults(t.rec(), QStringLiteral("4.14"));
        edit(t.rec());
        ASSERT_EQ(t.add(), store::Ok);
    }

    void openWindow(int day)
    {
        expectLogin(QStringLiteral("BOSS"), QStringLiteral("BOSS"));
        window = std::make_unique<app::BrowseDIARY>(*data);
        window->endProgram = [] {};
        app::installJobForm(*window, *data);
        app::installReports(*window, *data);
        ASSERT_TRUE(window->openWindow());
        window->resize(1200, 800);
        window->show();
        window->setDate(day);
    }

    // A job-day; `edit` fills in more than the customer, date and type.
    int addJob(const QString& customer, int date, const QString& type,
               const std::function<void(store::Record&)>& edit = {})
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        EXPECT_EQ(m.prime(), Level::Benign);
        store::Record& r = m.rec();
        r.setText(app::DIA::CustomerName, customer);
        r.setText(app::DIA::Type, type);
        r.setNum(app::DIA::Date, date);
        if (edit)
            edit(r);
        EXPECT_EQ(m.insert(), Level::Benign);
        return int(r.num(app::DIA::DiaryID));
    }
    static std::function<void(store::Record&)> trucks(const QStringList& regs)
    {
        return [regs](store::Record& r) {
            for (int i = 0; i < regs.size(); ++i)
                r.setText(app::DIA::truckRegNo(i + 1), regs[i]);
        };
    }
    static void storage(store::Record& r) { r.setNum(app::DIA::Storage, 1); }

    QAction* popupAction(QMenu& menu, const char* name) { return menu.findChild<QAction*>(QString::fromLatin1(name)); }
    QAction* reportsAction(const char* name)
    {
        return window->reportsMenu()->findChild<QAction*>(QString::fromLatin1(name));
    }

    QString pdfPath() const { return folder.file(QStringLiteral("sheet.pdf")); }

    // The progress window runs to its end, the preview saves its pages as PDF and is left
    // without printing.
    void expectSheetSavedAsPdf()
    {
        script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& d) {
            dynamic_cast<report::ProgressWindow&>(d).runToEnd();
            return d.result();
        });
        script->expectDialog(QStringLiteral("ReportPreview"), [](QDialog& d) {
            dynamic_cast<report::ReportPreview&>(d).saveAs();
            d.reject();
            return d.result();
        });
        script->expectSaveFile(pdfPath());
    }

    // The text of a PDF as pdftotext lays it out; empty when it cannot be read.
    static QString pdfText(const QString& path)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The lines of the PDF's text that contain `part`.
    static QStringList linesWith(const QString& text, const QString& part)
    {
        return text.split(QLatin1Char('\n')).filter(part);
    }
};

}  // namespace hal::test
