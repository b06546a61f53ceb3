// The data layer against the raw engine on the same DIARY file, in the same run.
//
//   bench_data [job-days=1000000] [folder=<temporary>]
//
// (1) The main window's day list: a view in DIA:ByDateTypeCusName with the range "one date" and
//     the filter "(DIA:Type = GLO:Type OR GLO:Type = 'All' OR GLO:Type = 'Clash')", against the
//     same rows read by one raw query through the same index in the same order (left to itself,
//     the engine picks DIA:ByDateTime and sorts). Both sides read every column of every row they
//     return, run alternately after one untimed run each, and must return the same rows.
// (2) Renaming a driver named first in 10,000 job-days through the relation manager (one
//     transaction: the driver, its absences, its job-days), against the same three raw UPDATEs
//     in one transaction. The sides take turns renaming there and back; each result is checked.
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

// What a rename left behind: the driver's row, its absences and its job-days, all in full.
Digest renamedRows(RawDb& raw, const QString& name)
{
    Digest d;
    const QByteArray n = name.toUtf8();
    for (const QByteArray& sql :
         {"SELECT rowid, " + columnsOf(app::driverTable())
              + " FROM drv.DRIVER WHERE DRIVER = ?1 COLLATE NOCASE ORDER BY rowid",
          "SELECT rowid, " + columnsOf(app::absenceTable())
              + " FROM ab.ABSENCE WHERE DRIVER = ?1 COLLATE NOCASE ORDER BY rowid",
          "SELECT rowid, " + diaryColumns() + " FROM DIARY WHERE DRIVER1 = ?1 COLLATE NOCASE ORDER BY rowid"}) {
        sqlite3_stmt* st = raw.prepare(sql);
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        readRows(st, sqlite3_column_count(st) - 1, d);
        sqlite3_finalize(st);
    }
    return d;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    QTemporaryDir temp;
    const QString folder = useFolder(argc, argv, temp);

    ScriptedPresenter* script = installScriptedPresenter();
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

    QElapsedTimer timer;
    Table& t = diary.table();
    if (!ensureRenameDiary(diary, driver, absence, total, kCascadeDriver, folder))
        return 1;
    const QString file = dataFile(app::diaryTable());
    std::printf("DIARY: %lld job-days, %.0f MB\n", t.records(), QFileInfo(file).size() / 1048576.0);
    RawDb raw(file, app::diaryTable().owner.toUtf8());
    raw.attach(dataFile(app::driverTable()), "drv", app::driverTable().owner.toUtf8());
    raw.attach(dataFile(app::absenceTable()), "ab", app::absenceTable().owner.toUtf8());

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
        // Drawn apart from the data, so that a kept folder is measured on the same dates.
        QRandomGenerator pick(13);
        std::vector<int> dates;
        for (int i = 0; i < 200; ++i)
            dates.push_back(kFirstDate + pick.bounded(kDays));
        auto viewRows = [&](const QString& type) {
            Digest d;
            gloType = type;
            for (int day : dates) {
                gloDate = day;
                view.reset();
                int rc;
                while ((rc = view.next()) == Ok)
                    d.add(t.position(), touchRecord(diary.rec()));
                if (rc != NoRecord)
                    fail(QStringLiteral("the view failed: %1 %2").arg(t.errorText(), script->problems()));
            }
            return d;
        };
        auto rawRows = [&](sqlite3_stmt* st, const QByteArray& type) {
            Digest d;
            for (int day : dates) {
                sqlite3_bind_int(st, 1, day);
                sqlite3_bind_text(st, 2, type.constData(), int(type.size()), SQLITE_STATIC);
                readRows(st, ncols, d);
            }
            return d;
        };
        // The view's filter compares text exactly; its order is the index's, without letter case.
        const QByteArray order = " ORDER BY DATE, TYPE COLLATE NOCASE, CUSTOMERNAME COLLATE NOCASE, rowid";
        const QByteArray sql = "SELECT rowid, " + cols
                               + " FROM DIARY INDEXED BY DIARY_BYDATETYPECUSNAME"
                                 " WHERE DATE = ?1 AND (TYPE = ?2 OR ?2 = 'All' OR ?2 = 'Clash')"
                               + order;
        sqlite3_stmt* st = raw.prepare(sql);
        for (const QString& type : {QStringLiteral("All"), QStringLiteral("Removal")}) {
            const QByteArray typeText = type.toUtf8();
            const Timing timing = measure(
                "(1)", [&] { return viewRows(type); }, [&] { return rawRows(st, typeText); });
            const QByteArray what = QStringLiteral("(1) 200 dates in DIA:ByDateTypeCusName, GLO:Type '%1' (%2 rows)")
                                        .arg(type)
                                        .arg(viewRows(type).rows)
                                        .toUtf8();
            report(what.constData(), "data layer", timing);
            if (type == QLatin1String("All"))
                raw.showPlan(sql);
        }
        sqlite3_finalize(st);
        {
            // For comparison: the query a person would write for one type, seeking on the type in
            // the index as the view does, and keeping the filter's exact comparison.
            const QByteArray typedSql = "SELECT rowid, " + cols
                                        + " FROM DIARY INDEXED BY DIARY_BYDATETYPECUSNAME"
                                          " WHERE DATE = ?1 AND TYPE = ?2 COLLATE NOCASE AND TYPE = ?2"
                                        + order;
            sqlite3_stmt* typed = raw.prepare(typedSql);
            const QString type = QStringLiteral("Removal");
            const Timing timing = measure(
                "(1) one type", [&] { return viewRows(type); }, [&] { return rawRows(typed, type.toUtf8()); });
            sqlite3_finalize(typed);
            report("    the same against raw SQL written for one type", "data layer", timing);
            raw.showPlan(typedSql);
        }
        view.close();
        data::programVariables().unbind(QStringLiteral("GLO:Type"));
        data::programVariables().unbind(QStringLiteral("GLO:Date"));
    }

    // (2) Renaming the driver named first in `cascadeRows` job-days, there and back: the program
    // renames first in one round, the raw engine in the other.
    {
        const QString renamed = QStringLiteral("Renamed Driver");
        const int before =
            countRows(raw, "SELECT count(*) FROM DIARY WHERE DRIVER1 = ?1 COLLATE NOCASE", kCascadeDriver);
        const int absences =
            countRows(raw, "SELECT count(*) FROM ab.ABSENCE WHERE DRIVER = ?1 COLLATE NOCASE", kCascadeDriver);
        if (countRows(raw, "SELECT count(*) FROM drv.DRIVER WHERE DRIVER = ?1 COLLATE NOCASE", kCascadeDriver) != 1
            || before <= 0)
            fail(QStringLiteral("%1 has no driver \"%2\" named in job-days; give bench_data an empty folder of its own")
                     .arg(folder, kCascadeDriver));
        auto oursRename = [&](const QString& from, const QString& to) {
            driver.rec().clear();
            driver.rec().setText(DRI::Driver, from);
            if (driver.fetch(DRI::ByDriver) != Level::Benign)
                fail(QStringLiteral("the driver \"%1\" is missing: %2").arg(from, script->problems()));
            driver.rec().setText(DRI::Driver, to);
            timer.start();
            const Level level = data.relate(app::driverTable()).update();
            const double ms = timer.nsecsElapsed() / 1e6;
            if (level != Level::Benign)
                fail(QStringLiteral("the cascade failed (level %1): %2").arg(int(level)).arg(script->problems()));
            return ms;
        };
        // The store counts every rewrite of a row in a column of its own (how it notices another
        // station's change); the raw side keeps that count too.
        sqlite3_stmt* renames[] = {
            raw.prepare(
                "UPDATE drv.DRIVER SET DRIVER = ?1, HALVERSION_ = HALVERSION_ + 1 WHERE DRIVER = ?2 COLLATE NOCASE"),
            raw.prepare(
                "UPDATE ab.ABSENCE SET DRIVER = ?1, HALVERSION_ = HALVERSION_ + 1 WHERE DRIVER = ?2 COLLATE NOCASE"),
            raw.prepare(
                "UPDATE DIARY SET DRIVER1 = ?1, HALVERSION_ = HALVERSION_ + 1 WHERE DRIVER1 = ?2 COLLATE NOCASE")};
        auto rawRename = [&](const QString& from, const QString& to) {
            const QByteArray f = from.toUtf8(), n = to.toUtf8();
            timer.start();
            raw.exec("BEGIN");
            for (sqlite3_stmt* st : renames) {
                sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_STATIC);
                sqlite3_bind_text(st, 2, f.constData(), int(f.size()), SQLITE_STATIC);
                if (sqlite3_step(st) != SQLITE_DONE)
                    fail(QStringLiteral("raw update failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(raw.db()))));
                sqlite3_reset(st);
            }
            raw.exec("COMMIT");
            return timer.nsecsElapsed() / 1e6;
        };
        // After each rename every row of the driver carries the new name and none the old; both
        // sides must leave the same rows behind.
        Digest oursThere, oursBack, rawThere, rawBack;
        auto check = [&](const QString& from, const QString& to, Digest& result) {
            const int jobs = countRows(raw, "SELECT count(*) FROM DIARY WHERE DRIVER1 = ?1 COLLATE NOCASE", to);
            const int left = countRows(raw, "SELECT count(*) FROM DIARY WHERE DRIVER1 = ?1 COLLATE NOCASE", from);
            const int abs = countRows(raw, "SELECT count(*) FROM ab.ABSENCE WHERE DRIVER = ?1 COLLATE NOCASE", to);
            if (jobs != before || left != 0 || abs != absences)
                fail(QStringLiteral(
                         "renaming \"%1\" to \"%2\" left %3 of %4 job-days renamed, %5 not, %6 of %7 absences")
                         .arg(from, to)
                         .arg(jobs)
                         .arg(before)
                         .arg(left)
                         .arg(abs)
                         .arg(absences));
            result = renamedRows(raw, to);
        };
        Timing timing;
        timing.ours += oursRename(kCascadeDriver, renamed);
        check(kCascadeDriver, renamed, oursThere);
        timing.raw += rawRename(renamed, kCascadeDriver);
        check(renamed, kCascadeDriver, rawBack);
        timing.raw += rawRename(kCascadeDriver, renamed);
        check(kCascadeDriver, renamed, rawThere);
        timing.ours += oursRename(renamed, kCascadeDriver);
        check(renamed, kCascadeDriver, oursBack);
        for (sqlite3_stmt* st : renames)
            sqlite3_finalize(st);
        requireSame("(2) renamed", oursThere, rawThere);
        requireSame("(2) renamed back", oursBack, rawBack);
        timing.ours /= 2;
        timing.raw /= 2;
        const QByteArray what = QStringLiteral("(2) rename a driver named first in %1 job-days").arg(before).toUtf8();
        report(what.constData(), "data layer", timing);
    }
    if (!script->problems().isEmpty())
        fail(QStringLiteral("unexpected messages: %1").arg(script->problems()));
    for (data::FILEMANAGER* m : {&diary, &driver, &absence, &data.access(app::truckTable())})
        m->close();
    return 0;
}
