#pragma once
#include <QString>

namespace hal::backup {

// The diary's job table, the one table every running diary keeps open.
inline const QString diaryJobTable = QStringLiteral("DATA\\Diary.hdb\\!DIARY");
// The diary's record of each workstation's last login and logout.
inline const QString diaryActivityTable = QStringLiteral("DATA\\Activity.hdb");

// True when another workstation (or another program here) has the diary's job table open,
// found by trying to open it exclusively. A missing table is not in use. Anything else that
// stops the exclusive open counts as in use, since the data may not be safe to copy or replace.
// On a database server, a workstation other than this one that the activity list shows as
// logged in (its last login later than its last logout) counts as well.
bool diaryInUse(const QString& baseFolder);

// On a database server: whether the activity list shows a workstation other than this one
// (the machine setting "UserGUID") logged in. An activity list that cannot be read counts as
// showing one; a missing one does not.
bool otherWorkstationLoggedIn();

}  // namespace hal::backup
