// Workstations booking at full speed at once, each a process of its own, on a data folder and on
// a database server: how many bookings a second the office gets from each.
//
//   bench_workstations [CONNINFO] [workstations=4] [bookings each=1000]
//
// Each workstation books job-days through the data layer as the job form does (a new job-day
// numbered by the diary, stamped with the user), on a fresh data folder and, when CONNINFO is
// given and not empty, on that server's empty database. They start together once every one has
// its tables open. Afterwards every booking must be in the diary exactly once, each under a
// number of its own. The data folder flushes every commit to disk; a server run for a figure to
// set beside it must do the same (scripts/bench-server.sh starts one with its durable defaults).
#include "BenchSupport.h"
#include "data/CurrentUser.h"
#include "data/DiaryData.h"
#include "errors/ScriptedPresenter.h"
#include "store/ServerStore.h"
#include "tables/Tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

using namespace hal;
using namespace hal::bench;
namespace DIA = hal::app::DIA;

namespace {

const std::vector<const store::TableDef*>& bookingTables()
{
    static const std::vector<const store::TableDef*> tables = {&app::driverTable(), &app::truckTable(),
                                                               &app::archiveTable(), &app::diaryTable()};
    return tables;
}

// The program's settings and tables in `folder`, on the server when `conninfo` is not empty.
void useStore(const QString& folder, const QByteArray& conninfo)
{
    QDir(folder).mkpath(QStringLiteral("DATA"));
    QDir::setCurrent(folder);
    qputenv("HALLORANT_MACHINE_SETTINGS", QDir(folder).filePath(QStringLiteral("machine.ini")).toUtf8());
    app::applyTableOwner();
    store::useServer(conninfo);
}

// A workstation: opens the tables a booking touches, says "ready", waits for the start (its
// input closing), books `count` job-days and says how many failed.
int station(const QString& folder, const QByteArray& conninfo, const QString& name, int count)
{
    useStore(folder, conninfo);
    ScriptedPresenter* script = installScriptedPresenter();
    app::setCurrentUser(std::make_shared<app::FixedUser>(name, QStringLiteral("Workstation ") + name));
    auto data = std::make_unique<app::DiaryData>(nullptr);
    for (const store::TableDef* def : bookingTables()) {
        if (data->access(*def).open() != Level::Benign) {
            std::printf("cannot open %s: %s\n", qPrintable(def->name), qPrintable(script->problems()));
            return 2;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[16];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {}
    data::FILEMANAGER& diary = data->access(app::diaryTable());
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        if (diary.prime() != Level::Benign) {
            ++failed;
            continue;
        }
        diary.rec().setText(DIA::CustomerName, QStringLiteral("%1 #%2").arg(name).arg(i));
        diary.rec().setText(DIA::Type, QStringLiteral("Removal"));
        diary.rec().setNum(DIA::Date, kFirstDate + i % kDays);
        if (diary.insert() != Level::Benign)
            ++failed;
    }
    for (const ScriptedPresenter::Shown& s : script->shown())
        std::printf("message: %s: %s\n", qPrintable(s.message.title), qPrintable(s.message.text));
    std::printf("failed %d\n", failed);
    data.reset();
    app::setCurrentUser(nullptr);
    return failed == 0 ? 0 : 3;
}

bool waitForLine(QProcess& child, const QByteArray& line, int msecs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < msecs) {
        while (child.canReadLine()) {
            if (child.readLine().trimmed() == line)
                return true;
        }
        if (child.state() == QProcess::NotRunning)
            return false;
        child.waitForReadyRead(100);
    }
    return false;
}

// Runs the workstations on one store and returns bookings a second.
double office(const QString& what, const QByteArray& conninfo, int stations, int each)
{
    QTemporaryDir temp;
    const QString folder = temp.path();
    useStore(folder, conninfo);
    // The tables exist before the workstations start, as in an office already at work.
    {
        ScriptedPresenter* script = installScriptedPresenter();
        app::DiaryData data(nullptr);
        for (const store::TableDef* def : bookingTables()) {
            if (data.access(*def).open() != Level::Benign)
                fail(QStringLiteral("%1: cannot open %2: %3").arg(what, def->name, script->problems()));
        }
        const qint64 have = data.access(app::diaryTable()).table().records();
        if (have != 0)
            fail(QStringLiteral("%1: the diary holds %2 job-days already; give an empty database").arg(what).arg(have));
    }

    std::vector<std::unique_ptr<QProcess>> children;
    for (int s = 0; s < stations; ++s) {
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--station"), folder, QString::fromUtf8(conninfo), QStringLiteral("S%1").arg(s),
                      QString::number(each)});
        if (!waitForLine(*child, "ready", 60000))
            fail(QStringLiteral("%1: workstation %2 did not start: %3")
                     .arg(what)
                     .arg(s)
                     .arg(QString::fromUtf8(child->readAll())));
        children.push_back(std::move(child));
    }
    QElapsedTimer timer;
    timer.start();
    for (auto& child : children)
        child->closeWriteChannel();
    for (auto& child : children) {
        if (!child->waitForFinished(600000) || child->exitCode() != 0)
            fail(QStringLiteral("%1: a workstation failed (status %2): %3")
                     .arg(what)
                     .arg(child->exitCode())
                     .arg(QString::fromUtf8(child->readAll())));
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    // Every booking exactly once, each under a number of its own.
    store::Table diary(app::diaryTable());
    if (diary.open() != store::Ok)
        fail(QStringLiteral("%1: cannot read the diary: %2").arg(what, diary.errorText()));
    std::set<qint64> ids;
    std::set<QString> customers;
    qint64 rows = 0;
    diary.setOrder(DIA::ByDiaryID);
    while (diary.next() == store::Ok) {
        ++rows;
        ids.insert(diary.rec().num(DIA::DiaryID));
        customers.insert(diary.rec().text(DIA::CustomerName));
    }
    const qint64 expected = qint64(stations) * each;
    if (rows != expected || qint64(ids.size()) != expected || qint64(customers.size()) != expected)
        fail(QStringLiteral("%1: %2 job-days, %3 numbers and %4 customers after %5 bookings")
                 .arg(what)
                 .arg(rows)
                 .arg(ids.size())
                 .arg(customers.size())
                 .arg(expected));
    diary.close();
    const double rate = double(expected) / seconds;
    std::printf("%-12s %d workstations x %d bookings in %6.1f s: %6.0f bookings/s\n", qPrintable(what), stations, each,
                seconds, rate);
    std::fflush(stdout);
    QDir::setCurrent(QDir::tempPath());
    return rate;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("--station"))
        return station(args[2], args[3].toUtf8(), args[4], args[5].toInt());
    const QByteArray conninfo = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const int stations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    const int each = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000;
    const double folderRate = office(QStringLiteral("data folder"), {}, stations, each);
    if (conninfo.isEmpty())
        return 0;
    const double serverRate = office(QStringLiteral("server"), conninfo, stations, each);
    std::printf("the server books %.2f times as many a second as the data folder\n", serverRate / folderRate);
    return 0;
}
