/*
 * Decides whether the diary's data is open elsewhere. On a database server it first reads the
 * activity table's rows, looking for another workstation logged in. In every case it then tries an
 * exclusive open of the job table.
 */
#include "DiaryInUse.h"

#include "platform/MachineSettings.h"
#include "store/ServerStore.h"
#include "store/StoredLayout.h"
#include "store/Table.h"

#include <array>

namespace hal::backup {

namespace {

// The activity columns read, by their stored names.
enum ActivityColumn { Workstation, LoginDate, LoginTime, LogoutDate, LogoutTime, ActivityColumns };
const std::array<QString, ActivityColumns> kActivityNames = {QStringLiteral("USERGUID"), QStringLiteral("LOGINDATE"),
                                                             QStringLiteral("LOGINTIME"), QStringLiteral("LOGOUTDATE"),
                                                             QStringLiteral("LOGOUTTIME")};

}  // namespace

bool otherWorkstationLoggedIn()
{
    std::vector<store::StoredColumn> stored;
    QString error;
    const int found = store::readStoredColumns(diaryActivityTable, QString(), stored, error);
    if (found == store::NoFile)
        return false;
    if (found != store::Ok)
        return true;
    // Maps each wanted column to its position among the stored columns; a missing column makes the
    // list unreadable, so it counts as someone logged in.
    std::array<int, ActivityColumns> at{};
    for (int c = 0; c < ActivityColumns; ++c) {
        at[size_t(c)] = -1;
        for (int i = 0; i < int(stored.size()); ++i) {
            if (stored[size_t(i)].name == kActivityNames[size_t(c)])
                at[size_t(c)] = i;
        }
        if (at[size_t(c)] < 0)
            return true;
    }
    // When this machine has no UserGUID, no row is taken as its own.
    const QString self = platform::MachineSettings::read(QStringLiteral("UserGUID")).trimmed();
    bool loggedIn = false;
    const int read = store::readStoredRows(
        diaryActivityTable, QString(),
        [&](const std::vector<QVariant>& values) {
            auto value = [&](ActivityColumn c) { return values[size_t(at[size_t(c)])]; };
            // Rows for this workstation are passed over.
            if (!self.isEmpty() && value(Workstation).toString().trimmed() == self)
                return true;
            const std::pair<qint64, qint64> login{value(LoginDate).toLongLong(), value(LoginTime).toLongLong()};
            const std::pair<qint64, qint64> logout{value(LogoutDate).toLongLong(), value(LogoutTime).toLongLong()};
            // Login and logout compare date first, then time: login {5, 900} against logout {5,
            // 1700} gives false, not logged in; login {6, 800} against logout {5, 1700} gives
            // true.
            loggedIn = login > logout;
            return !loggedIn;
        },
        error);
    // A read that does not succeed counts as a workstation logged in.
    return read != store::Ok || loggedIn;
}

bool diaryInUse(const QString& baseFolder)
{
    // On a server the activity list is asked first; the probe of the job table still catches a
    // program that has the tables open without having logged in.
    if (store::serverInUse() && otherWorkstationLoggedIn())
        return true;
    const int result = store::probeExclusive(diaryJobTable, baseFolder);
    // Only a free or missing job table means not in use; locks and other errors both count as in
    // use.
    return result != store::Ok && result != store::NoFile;
}

}  // namespace hal::backup
