/*
 * Moves archived diary days back into the diary. It restores either the one archived record at a
 * given position, when no block ID is given, or every day of the named block. Inside one
 * transaction over both tables, each day is read, copied field by field, inserted with a fresh
 * diary ID and erased from the archive. Any failure is captured in a Failure and reported only
 * after the transaction ends. Both files are closed on every path that opened them.
 */
#include "archive/ArchiveRestore.h"

#include "data/DiaryData.h"
#include "errors/StandardMessages.h"
#include "store/Transaction.h"
#include "tables/Tables.h"

#include <vector>

namespace hal::app {

using namespace hal::store;

namespace {
// The seconds a restore waits to begin, as for every change framed by the data layer.
constexpr int kBeginSeconds = 2;

// What went wrong inside the transaction, reported after it.
struct Failure {
    data::FILEMANAGER* file = nullptr;
    quint16 id = 0;
    int code = Ok;
    QString text;
    int engine = 0;
    int key = -1;
    // Captures the table's error state at the moment of failure, before later calls can overwrite
    // it.
    void from(data::FILEMANAGER& f, quint16 message)
    {
        const Table& t = f.table();
        file = &f;
        id = message;
        code = t.error();
        text = t.errorText();
        engine = t.engineCode();
        key = t.errorKey();
    }
};

bool sameBlock(const Record& archived, const QString& blockId)
{
    // Block IDs match regardless of case.
    return archived.text(ARC::BlockID).compare(blockId, Qt::CaseInsensitive) == 0;
}

// Inside the transaction: the positions of the block's archived days, in date order.
bool findBlock(Table& archive, const QString& blockId, std::vector<qint64>& positions)
{
    archive.rec().clear();
    archive.rec().setText(ARC::BlockID, blockId);
    if (archive.setOrderFrom(ARC::ByBlockIDDate) != Ok)
        return false;
    int rc;
    // The loop stops at the first record whose block ID differs, so only this block's days are
    // collected.
    while ((rc = archive.next()) == Ok && sameBlock(archive.rec(), blockId))
        positions.push_back(archive.position());
    // Running off the end of the file is a normal stop, not a failure.
    return rc == Ok || rc == NoRecord;
}
}  // namespace

void copyArchiveToDiary(const Record& archive, Record& diary)
{
    for (int field = 0; field < DIA::FieldCount; ++field) {
        // ARC::fromDiary maps each diary field number to its archive field. Text copies as UTF-8,
        // everything else as a number.
        const int from = ARC::fromDiary(field);
        if (diary.def()->fields[size_t(field)].isText())
            diary.setUtf8(field, archive.utf8(from));
        else
            diary.setNum(field, archive.num(from));
    }
}

RestoreOutcome restoreArchivedJob(DiaryData& data, const QString& blockId, qint64 position)
{
    RestoreOutcome out;
    const bool ownJob = blockId.trimmed().isEmpty();
    // With no block ID a positive position is required. Otherwise the call returns the default
    // outcome without opening anything.
    if (ownJob && position <= 0)
        return out;
    data::FILEMANAGER& diary = data.access(diaryTable());
    data::FILEMANAGER& archive = data.access(archiveTable());
    if (const Level l = diary.open(); l != Level::Benign) {
        out.level = l;
        return out;
    }
    if (const Level l = archive.open(); l != Level::Benign) {
        diary.close();
        out.level = l;
        return out;
    }
    Table& dia = diary.table();
    Table& arc = archive.table();
    Failure failed;
    int restored = 0;
    {
        Transaction transaction(std::vector<Table*>{&dia, &arc}, kBeginSeconds);
        if (!transaction.ok()) {
            const Status& s = transaction.status();
            // A failed begin is recorded, not returned: every later step checks failed.file and
            // skips, so control still reaches the reporting and closing. A zero status code
            // becomes EngineError so the failure is never recorded as Ok.
            failed = {&diary, msg::TransactionError, s.code ? s.code : EngineError, s.text, s.engine, -1};
        }
        std::vector<qint64> positions;
        if (ownJob)
            positions.push_back(position);
        else if (!failed.file && !findBlock(arc, blockId, positions))
            failed.from(archive, msg::RetrievalError);
        for (qint64 at : positions) {
            if (failed.file)
                break;
            if (arc.restore(at) != Ok) {
                if (ownJob && arc.error() == NoRecord)
                    break;  // restored or deleted by another station meanwhile
                failed.from(archive, msg::RetrievalError);
                break;
            }
            if (ownJob && !arc.rec().text(ARC::BlockID).trimmed().isEmpty())
                break;  // the place now holds another job's day
            // The day gets the next job-day number as it is added; everything else is as
            // archived, the creation and amendment stamps included.
            dia.rec().clear();
            copyArchiveToDiary(arc.rec(), dia.rec());
            dia.rec().setNum(DIA::DiaryID, 0);
            const int added = diary.tryInsert();
            if (added != Ok) {
                failed.from(diary, added == DuplicateKey ? msg::DuplicateKey : msg::InsertError);
                break;
            }
            // The archive record is erased only after its diary copy has been inserted.
            if (arc.erase() != Ok) {
                failed.from(archive, msg::DeleteError);
                break;
            }
            ++restored;
        }
        // Commits only when nothing failed; otherwise the Transaction leaves scope uncommitted.
        if (!failed.file) {
            if (const Status committed = transaction.commit(); !committed.ok())
                failed = {&diary,         msg::UpdateError, committed.code ? committed.code : EngineError,
                          committed.text, committed.engine, -1};
        }
    }
    if (failed.file) {
        // Raised after the transaction's scope has ended.
        failed.file->raiseStore(failed.id, failed.code, failed.text, failed.engine, failed.key);
        out.level = Level::Notify;
    } else {
        // On failure out.restored keeps its default, even when earlier days had been processed.
        out.restored = restored;
    }
    archive.close();
    diary.close();
    return out;
}

}  // namespace hal::app
