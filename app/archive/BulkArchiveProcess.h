#pragma once
// "Archive Jobs": every job-day dated before the end date (undated ones too) leaves the diary
// for the archive, in date and depot-time order, each through the job-day's delete rules, which
// copy it to ARCHIVE in the same transaction. A multi-day job straddling the date is split: its
// earlier days go, its later days stay, both under the same block id.
//
// Work is gathered into batches of up to a thousand job-days (fewer when a batch runs long), each
// batch one commit over DIARY and ARCHIVE. While a batch is open other stations can read both tables but wait to change
// them; between batches they get their turn. Each job-day is read afresh once its batch holds
// the locks, so what another station changed or archived before is never deleted as it was.
//
// Within a batch the job-days are deleted as plain work of the batch, with no unit of their own
// each: such units cost more than the deletes. When one fails the batch is undone and done again
// a job-day at a time, each its own unit, so the job-days before the failing one still go, the
// failing one stays in the diary and the data layer reports it once.
#include "report/RecordProcess.h"
#include "store/Transaction.h"

#include <QElapsedTimer>
#include <optional>
#include <vector>

class QWidget;

namespace hal::data {
class FILEMANAGER;
class RELATIONMANAGER;
class View;
}  // namespace hal::data

namespace hal::app {

class DiaryData;

class BulkArchiveProcess {
public:
    static constexpr int kFlushEvery = 1000;
    // A batch is also committed once it has kept the locks this long, so that on a slow or busy
    // machine another station's change never waits near its own time-out (two seconds).
    static constexpr int kLongestBatchMs = 750;

    // `clock` times the batches of the record process (tests give their own).
    BulkArchiveProcess(DiaryData& data, int toDate, const report::Clock& clock = report::steadyClock());

    // Runs the process in its progress window, then beeps and shows "Finished!" with the number
    // of job-days archived (also after Cancel, and after "No Records"). Returns that number.
    int run(QWidget* parent = nullptr);
    int archived() const { return m_archived; }

private:
    report::Verdict take();
    bool startBatch();
    void endBatch();
    report::Verdict redoBatch();
    void finish();

    DiaryData& m_data;
    const int m_toDate;
    const report::Clock& m_clock;
    data::FILEMANAGER* m_alias = nullptr;
    data::RELATIONMANAGER* m_relate = nullptr;
    data::FILEMANAGER* m_archive = nullptr;
    data::View* m_view = nullptr;
    bool m_batchOpen = false;
    std::optional<store::Transaction> m_unit;  // the open batch's work, to undo it alone
    std::vector<qint64> m_batchRows;           // the job-days deleted in the open batch
    int m_inBatch = 0;
    int m_archived = 0;
    QElapsedTimer m_sinceBatch;  // since the last batch was committed
    QElapsedTimer m_batchTime;   // since the open batch began
};

}  // namespace hal::app
