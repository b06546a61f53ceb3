#pragma once
#include <QString>

namespace hal::backup {

// The diary's job table, the one table every running diary keeps open.
inline const QString diaryJobTable = QStringLiteral("DATA\\Diary.hdb\\!DIARY");

// True when another workstation (or another program here) has the diary's job table open,
// found by trying to open it exclusively. A missing table is not in use. Anything else that
// stops the exclusive open counts as in use, since the data may not be safe to copy or replace.
bool diaryInUse(const QString& baseFolder);

}  // namespace hal::backup
