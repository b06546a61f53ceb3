/*
 * Lays out ARCHIVE as ARC:ArchiveID, then the whole job-day layout borrowed from DIARY, then the
 * archiving stamp. It also copies a job-day into that layout field by field. Because ArchiveID is
 * pushed first, every job-day field sits one place later than in DIARY, and ARC::fromDiary adds
 * that one.
 */
#include "tables/ArchiveTable.h"

#include "tables/TableBuilder.h"

#include "store/DayNumbers.h"

namespace hal::app {

using namespace hal::store;
using detail::addKey;

static TableDef buildArchive()
{
    TableDef def = detail::storedTable("ARCHIVE", "ARC", "DATA\\Archive.hdb");
    def.fields.push_back(longField(detail::fieldName(def, "ArchiveID")));
    detail::appendDiaryFields(def);
    def.fields.push_back(dateField(detail::fieldName(def, "DateArchived")));
    def.fields.push_back(timeField(detail::fieldName(def, "TimeArchived")));
    def.fields.push_back(textField(detail::fieldName(def, "UserArchived"), 20));

    // The key order must match HAL_ARCHIVE_KEYS: ByArchiveID, ByDiaryID, the shared secondary
    // keys, then ByDateTimeArchived.
    addKey(def, "ByArchiveID", {{"ArchiveID"}}, detail::Unique | detail::Primary | detail::AutoNumber);
    addKey(def, "ByDiaryID", {{"DiaryID"}}, detail::Dup);
    detail::addDiarySecondaryKeys(def);
    // Newest archiving first.
    addKey(def, "ByDateTimeArchived", {detail::desc("DateArchived"), detail::desc("TimeArchived")},
           detail::Dup);
    return def;
}

const TableDef& archiveTable()
{
    static TableDef def = buildArchive();
    return def;
}

void primeArchive(Record& rec)
{
    const DayAndTime now = stampNow();
    rec.setNum(ARC::DateCreated, now.day);
    rec.setNum(ARC::TimeCreated, now.time);
    rec.setText(ARC::UserCreated, QString());
}

void copyDiaryToArchive(const Record& diary, Record& archive)
{
    for (int field = 0; field < DIA::FieldCount; ++field) {
        // For example, DIA::DiaryID (0) goes to ARCHIVE field 1. The source field's own type
        // decides whether it is copied as text or as a number.
        const int to = ARC::fromDiary(field);
        if (diary.def()->fields[field].isText())
            archive.setUtf8(to, diary.utf8(field));
        else
            archive.setNum(to, diary.num(field));
    }
}

}  // namespace hal::app
