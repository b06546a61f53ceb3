// diary_screenshot OUTPUT.png [SHEETS-FOLDER]: the main diary window holding test data, drawn
// without a display; with a folder, also the day sheet of the day shown and the job sheet of its
// first job, saved from their previews as "day-sheet.pdf" and "job-sheet.pdf" there.
// Everything happens in a temporary program folder with its own settings; the login is
// answered in code.
#include "data/DiaryData.h"
#include "diary/BrowseDIARY.h"
#include "errors/ScriptedPresenter.h"
#include "qelvix.h"
#include "qelvix_host.h"
#include "report/RecordProcess.h"
#include "report/ReportPreview.h"
#include "reports/InstallReports.h"
#include "startup/Globals.h"
#include "startup/SecuritySetup.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace hal;

int main(int argc, char** argv)
{
    // Offscreen drawing is chosen only when the caller has not picked a platform, so the tool can
    // still run against a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Exit code 2 means bad usage, and 1 means the window did not open or a file could not be
    // saved.
    if (argc < 2) {
        std::fprintf(stderr, "usage: diary_screenshot OUTPUT.png [SHEETS-FOLDER]\n");
        return 2;
    }
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // All later work is relative to this temporary folder, which is removed when temp goes out of
    // scope at the end of main.
    QTemporaryDir temp;
    QDir(temp.path()).mkpath(QStringLiteral("DATA"));
    QDir::setCurrent(temp.path());
    // Both settings locations are redirected into the temporary folder before applyTableOwner, so
    // the password it reads comes from the redirected settings.
    qputenv("HALLORANT_MACHINE_SETTINGS", QDir(temp.path()).filePath(QStringLiteral("machine.ini")).toUtf8());
    qputenv("HALLORANT_WINDOWS_DIR", QDir(temp.path()).filePath(QStringLiteral("windows")).toUtf8());
    app::applyTableOwner();

    // The presenter is replaced before any dialog can appear; script keeps a raw pointer so
    // dialogs can still be answered after ownership moves.
    auto scripted = std::make_unique<ScriptedPresenter>();
    ScriptedPresenter* script = scripted.get();
    setPresenter(std::move(scripted));
    qelvix_SetCommandLine("");
    app::setUpSecurity();
    ds_CreSec();
    // Creates the one account that the scripted login below logs in as.
    ds_InsertFirstUser(app::kLoginApplication, "Sam", "Sample", "SAM", 0);
    // Fills the login dialog's named fields and clicks OK; the handler must be queued before
    // openWindow shows the dialog.
    script->expectDialog(QStringLiteral("User Login"), [](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("login"))->setText(QStringLiteral("SAM"));
        d.findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("SAM"));
        d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        return d.result();
    });

    app::DiaryData& data = app::diaryData();
    app::bindGlobalVariables();
    auto window = std::make_unique<app::BrowseDIARY>(data);
    app::installReports(*window, data);
    // When the window fails to open, the scripted presenter's problems are printed to explain why.
    if (!window->openWindow()) {
        std::fprintf(stderr, "the window did not open: %s\n", qPrintable(script->problems()));
        return 1;
    }
    window->resize(1600, 860);
    window->show();
    window->addTestData(200);

    // The busiest day of the test data, with a driver booked twice and a note.
    const int today = store::today();
    // bestCount starts at -1 so the first day is taken even when it has no jobs. Ties keep the
    // earlier day, because only a strictly larger count replaces it.
    int best = today, bestCount = -1;
    data::FILEMANAGER& diary = data.access(app::diaryTable());
    for (int d = today; d <= today + 30; ++d) {
        int count = 0;
        // A cleared record with only the date set, read in ByDateTime order, starts the scan at
        // that day's first job; the loop stops at the first record of another day.
        diary.rec().clear();
        diary.rec().setNum(app::DIA::Date, d);
        diary.setOrderFrom(app::DIA::ByDateTime);
        while (diary.next() == Level::Benign && diary.rec().num(app::DIA::Date) == d)
            ++count;
        if (count > bestCount) {
            best = d;
            bestCount = count;
        }
    }
    // Two drivers away that day, one of them booked all the same.
    data::FILEMANAGER& absence = data.access(app::absenceTable());
    absence.open();
    QStringList booked;
    diary.rec().clear();
    diary.rec().setNum(app::DIA::Date, best);
    diary.setOrderFrom(app::DIA::ByDateTime);
    // Collects the first drivers of the chosen day's jobs, so that one absence can go to a driver
    // who is booked that day.
    while (diary.next() == Level::Benign && diary.rec().num(app::DIA::Date) == best)
        booked << diary.rec().text(app::DIA::Driver1);
    const char* reasons[] = {"HOLIDAY", "SICKNESS"};
    for (int i = 0; i < 2; ++i) {
        absence.rec().clear();
        // The first absence goes to the first booked driver, or to Zoe when the day has no jobs,
        // and runs from the day before to the day after. The second, for Zoe, runs from the day
        // before to four days after.
        absence.rec().setText(app::ABS::Driver, i == 0 && !booked.isEmpty() ? booked.first() : QStringLiteral("Zoe"));
        absence.rec().setNum(app::ABS::FromDate, best - 1);
        absence.rec().setNum(app::ABS::ToDate, best + 3 * i + 1);
        absence.rec().setText(app::ABS::Reason, QString::fromLatin1(reasons[i]));
        absence.insert();
    }
    absence.close();
    window->setDate(best);
    window->noteBox()->setPlainText(QStringLiteral("Van HAL 2 in for its MOT at 10:00.\nCall Mrs Jones about the piano."));
    // Pending events are processed so the new date and note are painted before the grab.
    QApplication::processEvents();
    const QPixmap shot = window->grab();
    const bool saved = shot.save(output, "PNG");
    std::printf("%s %s (%dx%d, %d job-days on %s)\n", saved ? "wrote" : "could not write", qPrintable(output),
                shot.width(), shot.height(), bestCount, qPrintable(store::dateOfDay(best).toString(Qt::ISODate)));

    bool sheetsSaved = true;
    if (argc > 2) {
        const QDir sheets(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
        app::globals().companyName = QStringLiteral("Northern Removals & Storage Ltd");
        // Each save queues three scripted answers in order: run the progress window to its end,
        // save from the preview and close it, then answer the save dialog with the file name. It
        // succeeds only if every expectation was met and the file is not empty.
        auto save = [&](const QString& name, const std::function<void()>& print) {
            script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& d) {
                dynamic_cast<report::ProgressWindow&>(d).runToEnd();
                return d.result();
            });
            script->expectDialog(QStringLiteral("ReportPreview"), [](QDialog& d) {
                dynamic_cast<report::ReportPreview&>(d).saveAs();
                d.reject();
                return d.result();
            });
            script->expectSaveFile(sheets.filePath(name));
            print();
            const bool ok = script->scriptDone() && QFileInfo(sheets.filePath(name)).size() > 0;
            std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(sheets.filePath(name)));
            sheetsSaved = sheetsSaved && ok;
        };
        save(QStringLiteral("day-sheet.pdf"), [&] { window->printDay(); });
        // Picks row 1 of the day list, so that highlightedJobId gives the day's first job for the
        // job sheet.
        window->dayRows().setChoice(1);
        save(QStringLiteral("job-sheet.pdf"), [&] { window->printJob(window->highlightedJobId()); });
    }

    // Closing asks two questions: the first, whatever its title, is answered Yes, and the backup
    // question is answered No.
    script->expectMessage(QString(), ButtonYes);
    script->expectMessage(QStringLiteral("Backup"), ButtonNo);
    window->close();
    window.reset();
    ds_CloseTables();
    // Exits with 0 only when the screenshot and, if a folder was given, both sheets were saved.
    return saved && sheetsSaved ? 0 : 1;
}
