// Renaming a person from the staff form against the raw engine on the same files, in the same
// run.
//
//   bench_fleet [job-days=1000000] [folder=<temporary>]
//
// The person is driver 1 of 10,000 job-days (one in every hundred) and has five absences. Our
// side is "Crew/Driver Details" in change mode: the new name typed, OK pressed; the form writes
// the person, their absences and their job-days in one transaction. The raw side is measured
// twice: as one UPDATE of the job-days (the figure asked for), and as the same three UPDATEs in
// one transaction (the same work). Each side renames back and forth, so both run warm on the
// second round, which is the one reported; every rename is counted afterwards.
#include "BenchSupport.h"
#include "data/CurrentUser.h"
#include "data/DiaryData.h"
#include "errors/ScriptedPresenter.h"
#include "resources/UpdateDRIVER.h"
#include "tables/Tables.h"
#include "ui/Requests.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace hal;
using namespace hal::store;
namespace DIA = hal::app::DIA;
namespace DRI = hal::app::DRI;
namespace ABS = hal::app::ABS;

namespace {

using namespace hal::bench;

const QString kFirst = QStringLiteral("Cascade Driver");
const QString kSecond = QStringLiteral("Renamed Driver");

struct Counts {
    int jobs = 0;
    int absences = 0;
    int people = 0;
    bool operator==(const Counts&) const = default;
};

Counts countsOf(RawDb& raw, const QString& name)
{
    return {countRows(raw, "SELECT count(*) FROM DIARY WHERE DRIVER1 = ?1 COLLATE NOCASE", name),
            countRows(raw, "SELECT count(*) FROM abs.ABSENCE WHERE DRIVER = ?1 COLLATE NOCASE", name),
            countRows(raw, "SELECT count(*) FROM drv.DRIVER WHERE DRIVER = ?1 COLLATE NOCASE", name)};
}

// Runs `sql` with ?1 = to, ?2 = from; the rows it changed, or -1.
int rename(RawDb& raw, const char* sql, const QString& from, const QString& to)
{
    sqlite3_stmt* st = raw.prepare(sql);
    const QByteArray f = from.toUtf8(), t = to.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, f.constData(), int(f.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        std::printf("   (raw statement failed: %s)\n", sqlite3_errmsg(raw.db()));
        return -1;
    }
    return sqlite3_changes(raw.db());
}

const char* const kDiaryUpdate = "UPDATE DIARY SET DRIVER1 = ?1 WHERE DRIVER1 = ?2 COLLATE NOCASE";

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    QTemporaryDir temp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
    QDir(folder).mkpath(QStringLiteral("DATA"));
    QDir::setCurrent(folder);
    if (qEnvironmentVariableIsEmpty("HALLORANT_MACHINE_SETTINGS"))
        qputenv("HALLORANT_MACHINE_SETTINGS", QDir(folder).filePath(QStringLiteral("machine.ini")).toUtf8());
    app::applyTableOwner();

    auto scripted = std::make_unique<ScriptedPresenter>();
    ScriptedPresenter* script = scripted.get();
    setPresenter(std::move(scripted));
    app::setCurrentUser(std::make_shared<app::FixedUser>(QStringLiteral("bench"), QStringLiteral("Bench")));
    app::DiaryData data(nullptr);
    data::FILEMANAGER& diary = data.access(app::diaryTable());
    data::FILEMANAGER& driver = data.access(app::driverTable());
    data::FILEMANAGER& absence = data.access(app::absenceTable());
    for (data::FILEMANAGER* m : {&diary, &driver, &absence}) {
        if (m->open() != Level::Benign) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(m->name()), qPrintable(script->problems()));
            return 1;
        }
    }

    const int cascadeRows = std::min(10000, total / 10);
    QElapsedTimer timer;
    Table& t = diary.table();
    if (!ensureRenameDiary(diary, driver, absence, total, kFirst, folder))
        return 1;
    const QString file = QDir(folder).filePath(QStringLiteral("DATA/Diary.hdb"));
    std::printf("DIARY: %lld job-days, %.0f MB\n", t.records(), QFileInfo(file).size() / 1048576.0);
    RawDb raw(file, app::diaryTable().owner.toUtf8());
    raw.attach(QDir(folder).filePath(QStringLiteral("DATA/Driver.hdb")), "drv", app::driverTable().owner.toUtf8());
    raw.attach(QDir(folder).filePath(QStringLiteral("DATA/Absence.hdb")), "abs", app::absenceTable().owner.toUtf8());
    const Counts start = countsOf(raw, kFirst);
    if (start.people != 1 || start.jobs != cascadeRows || start.absences != 5) {
        std::fprintf(stderr, "unexpected start: %d people, %d job-days, %d absences named %s\n", start.people,
                     start.jobs, start.absences, qPrintable(kFirst));
        return 1;
    }

    bool ok = true;
    double ours = 0, rawOne = 0, rawAll = 0;
    for (int round = 0; round < 2; ++round) {
        // Ours: the form, first name to second.
        driver.rec().clear();
        driver.rec().setText(DRI::Driver, kFirst);
        if (driver.fetch(DRI::ByDriver) != Level::Benign) {
            std::fprintf(stderr, "the person is missing\n");
            return 1;
        }
        ui::globalRequest() = ui::Request::Change;
        {
            app::UpdateDRIVER form(data);
            if (!form.initialise()) {
                std::fprintf(stderr, "the form did not open: %s\n", qPrintable(script->problems()));
                return 1;
            }
            form.nameBox()->setText(kSecond);
            timer.start();
            form.okButton()->click();
            ours = timer.nsecsElapsed() / 1e6;
            if (form.response() != ui::Response::Completed) {
                std::printf("   (the form did not store: %s)\n", qPrintable(script->problems()));
                ok = false;
            }
        }
        if (!(countsOf(raw, kSecond) == start) || countsOf(raw, kFirst).jobs != 0) {
            std::printf("   (the form's rename is incomplete)\n");
            ok = false;
        }

        // Raw, the same work: second name back to the first in all three tables.
        timer.start();
        bool done = rename(raw, "BEGIN IMMEDIATE", {}, {}) >= 0;
        const int people = rename(raw, "UPDATE drv.DRIVER SET DRIVER = ?1 WHERE DRIVER = ?2 COLLATE NOCASE", kSecond, kFirst);
        const int absences = rename(raw, "UPDATE abs.ABSENCE SET DRIVER = ?1 WHERE DRIVER = ?2 COLLATE NOCASE", kSecond, kFirst);
        const int jobs = rename(raw, kDiaryUpdate, kSecond, kFirst);
        done = rename(raw, "COMMIT", {}, {}) >= 0 && done;
        rawAll = timer.nsecsElapsed() / 1e6;
        if (!done || people != 1 || absences != 5 || jobs != cascadeRows) {
            std::printf("   (raw transaction: %d people, %d absences, %d job-days)\n", people, absences, jobs);
            ok = false;
        }

        // Raw, the one UPDATE of the job-days, and back unmeasured.
        timer.start();
        const int one = rename(raw, kDiaryUpdate, kFirst, kSecond);
        rawOne = timer.nsecsElapsed() / 1e6;
        if (one != cascadeRows || rename(raw, kDiaryUpdate, kSecond, kFirst) != cascadeRows) {
            std::printf("   (raw UPDATE changed %d job-days)\n", one);
            ok = false;
        }
        if (!(countsOf(raw, kFirst) == start)) {
            std::printf("   (not back at the start)\n");
            ok = false;
        }
    }
    const QByteArray what = QStringLiteral("rename a driver named first in %1 job-days").arg(cascadeRows).toUtf8();
    report((what + " / one UPDATE").constData(), "form", Timing{ours, rawOne});
    report((what + " / same work").constData(), "form", Timing{ours, rawAll});
    if (ours > 2 * rawOne)
        std::printf("   the form's rename takes more than twice the one raw UPDATE\n");
    if (!script->problems().isEmpty())
        std::printf("messages: %s\n", qPrintable(script->problems()));
    for (data::FILEMANAGER* m : {&diary, &driver, &absence})
        m->close();
    setPresenter(nullptr);
    return ok ? 0 : 1;
}
