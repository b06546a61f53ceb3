#pragma once
// ARCHIVE: archived job-days. ARC:ArchiveID, then the job-day's fields in the DIARY order,
// then who archived it and when.
#include "tables/DiaryTable.h"

#define HAL_ARCHIVE_FIELDS(X)                                                                  \
    X(ArchiveID) HAL_DIARY_FIELDS(X) X(DateArchived) X(TimeArchived) X(UserArchived)

#define HAL_ARCHIVE_KEYS(X)                                                                    \
    X(ByArchiveID) X(ByDiaryID) HAL_DIARY_SECONDARY_KEYS(X) X(ByDateTimeArchived)

namespace hal::app {

namespace ARC {
HAL_TABLE_INDICES(HAL_ARCHIVE_FIELDS, HAL_ARCHIVE_KEYS)
// The ARCHIVE field holding DIARY field `diaryField`.
constexpr int fromDiary(int diaryField) { return diaryField + 1; }
constexpr int checkbox(int n) { return Checkbox_01 + n - 1; }
}  // namespace ARC

static_assert(ARC::fromDiary(DIA::DiaryID) == ARC::DiaryID);
static_assert(ARC::fromDiary(DIA::UserLastAmended) == ARC::UserLastAmended);
static_assert(ARC::FieldCount == DIA::FieldCount + 4);

const store::TableDef& archiveTable();

// Values of a new ARCHIVE record: created today and now by nobody yet. ARC:ArchiveID is
// numbered by the data layer when the record is added.
void primeArchive(store::Record& rec);

// Copies every job-day field of a DIARY (or alias) record into the ARCHIVE field of the same
// name, so the archived copy keeps the job-day's number and its audit fields.
void copyDiaryToArchive(const store::Record& diary, store::Record& archive);

}  // namespace hal::app
