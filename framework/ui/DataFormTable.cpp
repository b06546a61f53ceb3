/*
 * Adapts a file manager, and optionally its relation manager, to the form table calls. Most calls
 * pass straight to the file manager, while deletes and rewrites under relation update rules go
 * through the relation manager when there is one.
 */
#include "ui/DataFormTable.h"

#include "errors/StandardMessages.h"

namespace hal::ui {

DataFormTable::DataFormTable(data::FILEMANAGER& file, data::RELATIONMANAGER* relations)
    : m_file(file), m_relations(relations)
{
}

Level DataFormTable::prime(bool keepBuffer) { return m_file.prime(keepBuffer); }

int DataFormTable::tryInsert() { return m_file.tryInsert(); }
int DataFormTable::tryUpdate() { return m_file.tryUpdate(); }

Level DataFormTable::remove(bool ask)
{
    // With a relation manager the delete runs under its relation rules; otherwise the file manager
    // deletes alone.
    return m_relations ? m_relations->deleteRecord(ask) : m_file.deleteRecord(ask);
}

Level DataFormTable::cancelPrime() { return m_file.cancelAutoInc(); }

int DataFormTable::reget() { return m_file.table().reget(); }

QString DataFormTable::errorText() const { return m_file.table().errorText(); }

bool DataFormTable::rulesFollowUpdates() const
{
    if (!m_relations)
        return false;
    // True as soon as any relation has an update mode other than None, meaning linked records must
    // follow a rewrite.
    for (const data::Relation& r : m_relations->relations())
        if (r.updateMode != data::RelationMode::None)
            return true;
    return false;
}

WriteOutcome DataFormTable::write(bool insert)
{
    // Validation failures are reported by the file manager, so the outcome carries code 0.
    if (m_file.validateRecord() != Level::Benign)
        return {WriteOutcome::Refused, 0};
    if (!insert && rulesFollowUpdates()) {
        // Linked records follow inside the relation manager's transaction, which reports its
        // own failures.
        if (m_relations->update(redisplay) == Level::Benign)
            return {WriteOutcome::Written, store::Ok};
        // The relation manager's failure is classified by the file manager's last message: either
        // record-changed message counts as a conflict, anything else as already refused.
        const quint16 last = m_file.lastError();
        if (last == msg::RecordChanged || last == msg::RecordChangedRedisplay)
            return {WriteOutcome::Conflict, store::RecordChanged};
        return {WriteOutcome::Refused, 0};
    }
    const int rc = insert ? m_file.tryInsert() : m_file.tryUpdate();
    if (rc == store::Ok)
        return {WriteOutcome::Written, rc};
    if (rc == store::RecordChanged) {
        store::Table& t = m_file.table();
        // The quiet write left the conflict unreported, so it is reported here; redisplay decides
        // which message is shown and whether the buffer takes the other station's values.
        m_file.reportUpdateFailure(rc, t.errorText(), t.engineCode(), redisplay);
        return {WriteOutcome::Conflict, rc};
    }
    return {WriteOutcome::Failed, rc};
}

}  // namespace hal::ui
