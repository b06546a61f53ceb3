/*
 * Deletes archived job-days dated before the end date, one at a time. run opens ARCHIVE and scans
 * a view in date and depot-time order over dates 0 to toDate-1. It hands each record to take,
 * which deletes it in a transaction of its own and counts it. The first failure stops the process
 * and is reported after its transaction has ended.
 */
#include "archive/BulkDeleteProcess.h"

#include "archive/ArchiveMessages.h"
#include "archive/BulkProgress.h"
#include "data/DiaryData.h"
#include "data/View.h"
#include "errors/StandardMessages.h"
#include "report/ViewRecordSource.h"
#include "store/Transaction.h"
#include "tables/Tables.h"

namespace hal::app {

using report::Verdict;
using namespace hal::store;

namespace {
// Passed to each transaction when it begins, as its wait in seconds.
constexpr int kBeginSeconds = 2;
}  // namespace

BulkDeleteProcess::BulkDeleteProcess(DiaryData& data, int toDate) : m_data(data), m_toDate(toDate) {}

Verdict BulkDeleteProcess::take()
{
    Table& t = m_archive->table();
    quint16 message = 0;
    Status failure;
    {
        Transaction transaction(std::vector<Table*>{&t}, kBeginSeconds);
        if (!transaction.ok()) {
            message = msg::TransactionError;
            failure = transaction.status();
        } else {
            int rc = m_archive->tryDelete();
            if (rc == RecordChanged) {
                // Read before this transaction: another station has restored or deleted it
                // since (nothing left to do), or it is there still and goes now.
                rc = t.reget();
                // A record that another station removed, or moved to toDate or later, is passed
                // over. It still returns Accept, so the scan goes on, but it is not counted as
                // deleted.
                if (rc == NoRecord || (rc == Ok && t.rec().num(ARC::Date) >= m_toDate))
                    return Verdict::Accept;
                if (rc == Ok)
                    rc = m_archive->tryDelete();
            }
            if (rc != Ok) {
                message = msg::DeleteError;
                failure = Status(rc, t.errorText(), t.engineCode());
            } else if (const Status committed = transaction.commit(); !committed.ok()) {
                message = msg::DeleteError;
                failure = committed;
            }
        }
    }
    // Reported once the transaction has ended, so that no message keeps other stations waiting.
    if (message) {
        // A zero code falls back to EngineError, so the message always carries a failure code.
        m_archive->raiseStore(message, failure.code ? failure.code : EngineError, failure.text, failure.engine);
        return Verdict::Stop;
    }
    ++m_deleted;
    return Verdict::Accept;
}

int BulkDeleteProcess::run(QWidget* parent)
{
    m_deleted = 0;
    m_archive = &m_data.access(archiveTable());
    if (m_archive->open() != Level::Benign)
        return 0;
    {
        data::View view(*m_archive);
        view.setOrder(ARC::ByDateTime);
        // The lower bound 0 takes in undated job-days. A toDate of 45000 covers day numbers 0 to
        // 44999.
        view.setRange({}, data::RangeValue::literal(QStringLiteral("0")),
                      data::RangeValue::literal(QString::number(qint64(m_toDate) - 1)));
        report::ViewRecordSource source(view);
        report::RecordProcess process(source);
        process.quickScan = true;
        process.takeRecord = [this] { return take(); };
        process.endOfProcess = [this] {
            announceArchiveResult(QStringLiteral("Delete Archive"),
                                  QStringLiteral("Finished!||%1 archived jobs have been deleted.").arg(m_deleted));
        };
        runBulkProgress(process, QStringLiteral("Deleting..."), parent);
        view.close();
    }
    m_archive->close();
    return m_deleted;
}

}  // namespace hal::app
