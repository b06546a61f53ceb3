#pragma once
// Bringing an archived job back into the diary: every archived day of its block returns with a
// new job-day number and all its other values as archived (dates, block id, the created and
// amended stamps), and leaves the archive. Days of the block still in the diary stay as they
// are. The whole block moves in one transaction: a failure, or a station dying half-way, leaves
// either every day restored or none.
#include "errors/Level.h"

#include <QString>

namespace hal::store {
class Record;
}

namespace hal::app {

class DiaryData;

// Copies every job-day field of an ARCHIVE record into the DIARY field of the same name.
void copyArchiveToDiary(const store::Record& archive, store::Record& diary);

struct RestoreOutcome {
    Level level = Level::Benign;  // Notify when it failed (and was reported): nothing moved
    int restored = 0;             // job-days back in the diary
};

// Restores the archived days of block `blockId`. A job-day without a block id (kept from before
// jobs had one) is a job of its own: only the archived record at `position` comes back, not
// every other one without a block id. Failures are reported once the transaction has ended, so
// no message waits for the user while other stations wait for our locks.
RestoreOutcome restoreArchivedJob(DiaryData& data, const QString& blockId, qint64 position = 0);

}  // namespace hal::app
