/*
 * Deletes job-days like the base relation manager, but copies each one into ARCHIVE first.
 * deleteRecord and deleteJoined open ARCHIVE around the base delete. deleteWrites adds ARCHIVE to
 * the tables the delete writes. deleting builds the archive copy and inserts it.
 */
#include "data/DiaryRelationManager.h"

#include "data/CurrentUser.h"
#include "errors/StandardMessages.h"
#include "store/DayNumbers.h"
#include "tables/ArchiveTable.h"

namespace hal::app {

using namespace hal::store;

DiaryRelationManager::DiaryRelationManager(data::FILEMANAGER& diary, data::FILEMANAGER& archive)
    : RELATIONMANAGER(diary), m_archive(archive)
{
}

Level DiaryRelationManager::deleteRecord(bool ask)
{
    // If ARCHIVE cannot be opened, the delete never starts and that level is returned.
    if (const Level l = m_archive.open(); l != Level::Benign)
        return l;
    const Level level = RELATIONMANAGER::deleteRecord(ask);
    // Closed whatever the delete's outcome, to balance the open above.
    m_archive.close();
    return level;
}

bool DiaryRelationManager::deleteJoined()
{
    if (m_archive.open() != Level::Benign)
        return false;
    const bool done = RELATIONMANAGER::deleteJoined();
    m_archive.close();
    return done;
}

void DiaryRelationManager::deleting(const Record& rec, std::vector<data::DeferredReport>& deferred)
{
    Record& copy = m_archive.rec();
    // Cleared, then primed, so the copy starts from ARCHIVE's priming values rather than from the
    // last record left in the buffer.
    copy.clear();
    primeArchive(copy);
    copyDiaryToArchive(rec, copy);
    const DayAndTime now = stampNow();
    copy.setNum(ARC::DateArchived, now.day);
    copy.setNum(ARC::TimeArchived, now.time);
    copy.setText(ARC::UserArchived, currentLogin());
    const int rc = m_archive.tryInsert();
    // A failed insert is not returned. It is queued as a deferred report with the table's error
    // details, so the delete goes on; a duplicate key gets its own message.
    if (rc != Ok) {
        const Table& t = m_archive.table();
        deferred.push_back({&m_archive, rc == DuplicateKey ? msg::DuplicateKey : msg::InsertError, rc, t.errorText(),
                            t.engineCode(), t.errorKey()});
    }
}

void DiaryRelationManager::deleteWrites(std::vector<Table*>& tables)
{
    tables.push_back(&m_archive.table());
}

}  // namespace hal::app
