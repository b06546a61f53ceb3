// The data layer against the raw engine on the same DIARY file, in the same run.
//
//   bench_data [job-days=1000000] [folder=<temporary>]
//
// (1) The main window's day list: a view in DIA:ByDateTypeCusName with the range "one date" and
//     the filter "(DIA:Type = GLO:Type OR GLO:Type = 'All' OR GLO:Type = 'Clash')", against the
//     same rows read by one raw query through the same index (left to itself, the engine picks
//     DIA:ByDateTime and sorts). Both sides read every column of every row they return.
// (2) Renaming a driver named first in 10,000 job-days through the relation manager (one
//     transaction: the driver, its absences, its job-days), against one raw UPDATE.
#include "data/CurrentUser.h"
#include "data/DiaryData.h"
#include "data/ExpressionVariables.h"
#include "data/View.h"
#include "BenchSupport.h"
#include "errors/ScriptedPresenter.h"
#include "tables/Tables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace hal;
using namespace hal::store;
namespace DIA = hal::app::DIA;
namespace DRI = hal::app::DRI;
namespace ABS = hal::app::ABS;

namespace {

using namespace hal::bench;

const QString kCascadeDriver = QStringLiteral("Cascade Driver");

int countDriver1(RawDb& raw, const QString& name)
{
    sqlite3_stmt* st = raw.prepare("SELECT count(*) FROM DIARY WHERE DRIVER1 = ?1 COLLATE NOCASE");
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const int count = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return count;
}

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
    // Never the user's own settings.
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
    for (data::FILEMANAGER* m : {&diary, &driver, &absence, &data.access(app::truckTable())}) {
        if (m->open() != Level::Benign) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(m->name()), qPrintable(script->problems()));
            return 1;
        }
    }

    // One driver in every `stride`-th job-day, 10,000 in all on the full diary.
    const int cascadeRows = std::min(10000, total / 10);
    const int stride = total / cascadeRows;
    QRandomGenerator rng(7);
    QElapsedTimer timer;
    Table& t = diary.table();
    const qint64 have = t.records();
    if (have < total) {
        if (have > 0) {
            std::fprintf(stderr, "%s holds %lld job-days; give an empty folder\n", qPrintable(folder), have);
            return 1;
        }
        timer.start();
        t.stream();
        for (int id = 1; id <= total; ++id) {
            fillJob(t.rec(), rng, id);
            if (id % stride == 0 && id / stride <= cascadeRows)
                t.rec().setText(DIA::Driver1, kCascadeDriver);
            if (t.add() != Ok) {
                std::fprintf(stderr, "add failed: %s\n", qPrintable(t.errorText()));
                return 1;
            }
            if (id % 50000 == 0) {  // keep the journal bounded
                t.flush();
                t.stream();
            }
        }
        t.flush();
        driver.rec().clear();
        driver.rec().setText(DRI::Driver, kCascadeDriver);
        driver.insert();
        for (int i = 0; i < 5; ++i) {
            absence.rec().clear();
            absence.rec().setText(ABS::Driver, kCascadeDriver);
            absence.rec().setNum(ABS::FromDate, kFirstDate + 10 * i);
            absence.rec().setNum(ABS::ToDate, kFirstDate + 10 * i + 2);
            absence.insert();
        }
        std::printf("built %d job-days in %.1f s\n", total, timer.elapsed() / 1000.0);
    }
    const QString file = QDir(folder).filePath(QStringLiteral("DATA/Diary.hdb"));
    std::printf("DIARY: %lld job-days, %.0f MB\n", t.records(), QFileInfo(file).size() / 1048576.0);
    RawDb raw(file, app::diaryTable().owner.toUtf8());

    const QByteArray cols = diaryColumns();
    const int ncols = int(app::diaryTable().fields.size());

    // (1) One date's job-days in the main window's view.
    {
        QString gloType = QStringLiteral("All");
        int gloDate = kFirstDate;
        data::programVariables().bind(QStringLiteral("GLO:Type"), &gloType);
        data::programVariables().bind(QStringLiteral("GLO:Date"), &gloDate);
        data::View view(diary);
        view.setOrder(DIA::ByDateTypeCusName);
        view.setRange({data::RangeValue::variable(QStringLiteral("GLO:Date"))});
        view.setFilter(QStringLiteral("(DIA:Type = GLO:Type OR GLO:Type = 'All' OR GLO:Type = 'Clash')"));
        if (view.open() != Level::Benign) {
            std::fprintf(stderr, "view: %s\n", qPrintable(script->problems()));
            return 1;
        }
        std::vector<int> dates;
        for (int i = 0; i < 200; ++i)
            dates.push_back(kFirstDate + rng.bounded(kDays));
        const QString types[] = {QStringLiteral("All"), QStringLiteral("Removal")};
        sqlite3_stmt* st = raw.prepare("SELECT " + cols
                                       + " FROM DIARY INDEXED BY DIARY_BYDATETYPECUSNAME"
                                         " WHERE DATE = ?1 AND (TYPE = ?2 OR ?2 = 'All' OR ?2 = 'Clash')"
                                         " ORDER BY DATE, TYPE, CUSTOMERNAME, rowid");
        for (const QString& type : types) {
            const QByteArray typeText = type.toUtf8();
            quint64 sumOurs = 0, sumRaw = 0;
            qint64 rows = 0;
            double ours = 0, rawMs = 0;
            for (int round = 0; round < 2; ++round) {  // the first warms both caches alike
                sumOurs = sumRaw = 0;
                rows = 0;
                gloType = type;
                timer.start();
                for (int d : dates) {
                    gloDate = d;
                    view.reset();
                    while (view.next() == Ok) {
                        sumOurs += touchRecord(diary.rec());
                        ++rows;
                    }
                }
                ours = timer.nsecsElapsed() / 1e6;
                timer.start();
                for (int d : dates) {
                    sqlite3_bind_int(st, 1, d);
                    sqlite3_bind_text(st, 2, typeText.constData(), int(typeText.size()), SQLITE_STATIC);
                    while (sqlite3_step(st) == SQLITE_ROW)
                        sumRaw += touchRow(st, ncols);
                    sqlite3_reset(st);
                }
                rawMs = timer.nsecsElapsed() / 1e6;
            }
            const QByteArray what = QStringLiteral("(1) 200 dates in DIA:ByDateTypeCusName, GLO:Type '%1' (%2 rows)")
                                        .arg(type)
                                        .arg(rows)
                                        .toUtf8();
            report(what.constData(), "data layer", ours, rawMs);
            if (sumOurs != sumRaw)
                std::printf("   (checksums differ: %llu vs %llu)\n", sumOurs, sumRaw);
            if (type != QLatin1String("All")) {
                // For comparison: the query a person would write for this one type.
                sqlite3_stmt* typed = raw.prepare("SELECT " + cols + " FROM DIARY INDEXED BY DIARY_BYDATETYPECUSNAME WHERE DATE = ?1 AND TYPE = ?2"
                                                                      " ORDER BY DATE, TYPE, CUSTOMERNAME, rowid");
                quint64 sumTyped = 0;
                timer.start();
                for (int d : dates) {
                    sqlite3_bind_int(typed, 1, d);
                    sqlite3_bind_text(typed, 2, typeText.constData(), int(typeText.size()), SQLITE_STATIC);
                    while (sqlite3_step(typed) == SQLITE_ROW)
                        sumTyped += touchRow(typed, ncols);
                    sqlite3_reset(typed);
                }
                const double typedMs = timer.nsecsElapsed() / 1e6;
                sqlite3_finalize(typed);
                report("    the same against raw SQL written for one type", "data layer", ours, typedMs);
                if (sumTyped != sumOurs)
                    std::printf("   (checksums differ: %llu vs %llu)\n", sumOurs, sumTyped);
            }
        }
        sqlite3_finalize(st);
        view.close();
        data::programVariables().unbind(QStringLiteral("GLO:Type"));
        data::programVariables().unbind(QStringLiteral("GLO:Date"));
    }

    // (2) Renaming the driver named first in `cascadeRows` job-days.
    {
        const int before = countDriver1(raw, kCascadeDriver);
        driver.rec().clear();
        driver.rec().setText(DRI::Driver, kCascadeDriver);
        if (driver.fetch(DRI::ByDriver) != Level::Benign) {
            std::fprintf(stderr, "the cascade driver is missing\n");
            return 1;
        }
        const QString renamed = QStringLiteral("Renamed Driver");
        driver.rec().setText(DRI::Driver, renamed);
        timer.start();
        const Level level = data.relate(app::driverTable()).update();
        const double ours = timer.nsecsElapsed() / 1e6;
        const int after = countDriver1(raw, renamed);
        if (level != Level::Benign || after != before)
            std::printf("   (cascade: level %d, %d of %d job-days renamed; %s)\n", int(level), after, before,
                        qPrintable(script->problems()));

        // The raw side renames them back in one statement.
        sqlite3_stmt* st = raw.prepare("UPDATE DIARY SET DRIVER1 = ?1 WHERE DRIVER1 = ?2 COLLATE NOCASE");
        const QByteArray from = renamed.toUtf8(), to = kCascadeDriver.toUtf8();
        sqlite3_bind_text(st, 1, to.constData(), int(to.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, from.constData(), int(from.size()), SQLITE_STATIC);
        timer.start();
        const int rc = sqlite3_step(st);
        const double rawMs = timer.nsecsElapsed() / 1e6;
        const int changed = sqlite3_changes(raw.db());
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            std::printf("   (raw update failed: %s)\n", sqlite3_errmsg(raw.db()));
        const QByteArray what = QStringLiteral("(2) rename a driver named first in %1 job-days").arg(before).toUtf8();
        report(what.constData(), "data layer", ours, rawMs);
        std::printf("   raw UPDATE changed %d rows\n", changed);
        // Back to the first name everywhere, so that the folder can be measured again.
        driver.rec().setText(DRI::Driver, renamed);
        if (driver.fetch(DRI::ByDriver) == Level::Benign) {
            driver.rec().setText(DRI::Driver, kCascadeDriver);
            data.relate(app::driverTable()).update();
        }
    }
    if (!script->problems().isEmpty())
        std::printf("messages: %s\n", qPrintable(script->problems()));
    for (data::FILEMANAGER* m : {&diary, &driver, &absence, &data.access(app::truckTable())})
        m->close();
    setPresenter(nullptr);
    return 0;
}
