#include "archive/BulkArchiveProcess.h"

#include "archive/ArchiveMessages.h"
#include "archive/BulkProgress.h"
#include "data/DiaryData.h"
#include "data/View.h"
#include "errors/StandardMessages.h"
#include "report/ViewRecordSource.h"
#include "tables/Tables.h"

#include <QThread>

namespace hal::app {

using report::Verdict;

namespace {
// After a batch is committed, the time other stations get to begin their own changes before
// the next batch takes the locks again: a waiting station polls every few milliseconds.
constexpr int kTurnMs = 30;
}  // namespace

BulkArchiveProcess::BulkArchiveProcess(DiaryData& data, int toDate, const report::Clock& clock)
    : m_data(data), m_toDate(toDate), m_clock(clock)
{
}

bool BulkArchiveProcess::startBatch()
{
    if (m_sinceBatch.isValid()) {
        const qint64 left = kTurnMs - m_sinceBatch.elapsed();
        if (left > 0)
            QThread::msleep(quint64(left));
    }
    // DIARY first: its lock decides who goes next, and ARCHIVE follows at once.
    for (data::FILEMANAGER* f : {m_alias, m_archive}) {
        if (f->table().stream() != store::Ok) {
            const store::Table& t = f->table();
            const int code = t.error();
            const QString text = t.errorText();
            const int engine = t.engineCode();
            endBatch();
            f->raiseStore(msg::TransactionError, code, text, engine);
            return false;
        }
        m_batchOpen = true;
    }
    // The stream already holds both files' locks, so this unit waits for nothing.
    m_unit.emplace(std::vector<store::Table*>{&m_alias->table(), &m_archive->table()}, m_relate->logoutTimeout(),
                   store::Transaction::IfRunning::Nest);
    if (!m_unit->ok()) {
        const store::Status failed = m_unit->status();
        m_unit.reset();
        endBatch();
        m_alias->raiseStore(msg::TransactionError, failed.code ? failed.code : store::EngineError, failed.text);
        return false;
    }
    m_inBatch = 0;
    m_batchRows.clear();
    m_batchTime.start();
    return true;
}

void BulkArchiveProcess::endBatch()
{
    if (!m_batchOpen)
        return;
    m_batchOpen = false;
    int code = store::Ok;
    data::FILEMANAGER* failed = nullptr;
    QString unitText;
    if (m_unit) {
        if (const store::Status kept = m_unit->commit(); !kept.ok()) {
            failed = m_alias;
            code = kept.code ? kept.code : store::EngineError;
            unitText = kept.text;
        }
        m_unit.reset();
    }
    m_batchRows.clear();
    // The table that began the batch commits it; the other only leaves it.
    for (data::FILEMANAGER* f : {m_archive, m_alias}) {
        if (f->table().flush() != store::Ok && !failed) {
            failed = f;
            code = f->table().error();
        }
    }
    m_sinceBatch.start();
    if (failed) {
        // The engine undid the whole batch: its job-days are still in the diary.
        m_archived -= m_inBatch;
        if (!unitText.isEmpty())
            failed->raiseStore(msg::UpdateError, code, unitText);
        else
            failed->raiseStore(msg::UpdateError, code, failed->table().errorText(), failed->table().engineCode());
    }
    m_inBatch = 0;
}

Verdict BulkArchiveProcess::take()
{
    if (!m_batchOpen) {
        if (!startBatch())
            return Verdict::Stop;
        // What was read before this batch held the locks may have changed or gone since: read
        // on afresh from the job-day in hand.
        m_view->resetFromBuffer();
        const int rc = m_view->next();
        if (rc == store::NoRecord)
            return Verdict::Stop;
        if (rc != store::Ok) {
            endBatch();
            m_alias->raiseFromTable(msg::RetrievalError);
            return Verdict::Stop;
        }
    }
    // A job-day held elsewhere is a booking being filled in at another station: its number is
    // taken by a blank, undated job-day that the booking completes when saved. Archiving it would
    // take the booking from under the person making it.
    store::Table& diary = m_alias->table();
    if (diary.hold() == store::RecordHeld)
        return Verdict::Skip;
    m_batchRows.push_back(diary.position());
    const bool deleted = m_relate->deleteJoined();
    diary.release();
    if (!deleted)
        return redoBatch();
    ++m_archived;
    if (++m_inBatch >= kFlushEvery || m_batchTime.elapsed() >= kLongestBatchMs)
        endBatch();
    return Verdict::Accept;
}

Verdict BulkArchiveProcess::redoBatch()
{
    // Back to where the batch began; the locks stay held, so the same job-days are there to redo.
    m_unit->rollback();
    m_unit.reset();
    m_archived -= m_inBatch;
    m_inBatch = 0;
    const std::vector<qint64> rows = std::move(m_batchRows);
    m_batchRows.clear();
    for (const qint64 row : rows) {
        if (m_alias->table().restore(row) != store::Ok) {
            // Told once the locks are let go, so no other station waits on the message.
            const store::Table& t = m_alias->table();
            const int code = t.error();
            const QString text = t.errorText();
            const int engine = t.engineCode();
            endBatch();
            m_alias->raiseStore(msg::RetrievalError, code, text, engine);
            return Verdict::Stop;
        }
        if (m_relate->deleteRecord(false) != Level::Benign)
            return Verdict::Stop;  // reported by the data layer
        ++m_archived;
        ++m_inBatch;
    }
    // Whatever failed went through on its second try. The rest of this batch would have no unit
    // to fall back to, so it ends here and the next job-day begins a new one.
    endBatch();
    return Verdict::Accept;
}

void BulkArchiveProcess::finish()
{
    endBatch();
    announceArchiveResult(QStringLiteral("Archive Jobs"),
                          QStringLiteral("Finished!||%1 jobs have been archived.").arg(m_archived));
}

int BulkArchiveProcess::run(QWidget* parent)
{
    m_archived = 0;
    m_alias = &m_data.access(aliasDiaryTable());
    m_relate = &m_data.relate(aliasDiaryTable());
    m_archive = &m_data.access(archiveTable());
    if (m_relate->open() != Level::Benign)
        return 0;
    if (m_archive->open() != Level::Benign) {
        m_relate->close();
        return 0;
    }
    {
        data::View view(*m_alias);
        m_view = &view;
        view.setOrder(DIA::ByDateTime);
        view.setRange({}, data::RangeValue::literal(QStringLiteral("0")),
                      data::RangeValue::literal(QString::number(qint64(m_toDate) - 1)));
        // The scan needs only the key: the delete reads each job-day whole as it archives it.
        m_alias->table().setFields({DIA::Date, DIA::DepotTime});
        report::ViewRecordSource source(view);
        report::RecordProcess process(source, m_clock);
        process.quickScan = true;
        process.takeRecord = [this] { return take(); };
        process.endOfProcess = [this] { finish(); };
        runBulkProgress(process, QStringLiteral("Archiving..."), parent);
        endBatch();
        view.close();
        m_alias->table().setFields({});
        m_view = nullptr;
    }
    m_archive->close();
    m_relate->close();
    return m_archived;
}

}  // namespace hal::app
