/*
 * Implements the default form write and a form table over a store handle. FormTable::write tries a
 * quiet insert or update; on a record changed by another station it shows the redisplay message
 * and reads the record again. StoreFormTable sets m_primedAdded when prime has already added an
 * auto-numbered record. tryInsert then rewrites that record with put, and cancelPrime erases it.
 */
#include "ui/FormTable.h"

#include "errors/ErrorManager.h"
#include "errors/StandardMessages.h"

namespace hal::ui {

WriteOutcome FormTable::write(bool insert)
{
    const int rc = insert ? tryInsert() : tryUpdate();
    if (rc == store::Ok)
        return {WriteOutcome::Written, rc};
    if (rc == store::RecordChanged) {
        // Show what the other station wrote; the user's values wait in the form's history.
        errorManager().raiseWithFile(msg::RecordChangedRedisplay, tableName());
        reget();
        return {WriteOutcome::Conflict, rc};
    }
    return {WriteOutcome::Failed, rc};
}

Level StoreFormTable::prime(bool keepBuffer)
{
    if (!keepBuffer)
        m_table.rec().clear();
    if (primer)
        primer(m_table.rec());
    m_primedAdded = false;
    // If several keys are marked auto-numbered, the last one wins.
    int autoKey = -1;
    for (size_t k = 0; k < m_table.def().keys.size(); ++k)
        if (m_table.def().keys[k].autoNumber)
            autoKey = int(k);
    if (autoKey < 0)
        return Level::Benign;
    // The number goes in the last part of that key, so the key's order follows it.
    const int field = m_table.def().keys[autoKey].parts.back().field;
    // At most three tries: a duplicate key from add is retried with the highest number read again,
    // and any other failure stops at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Reading the last record by the key overwrites the buffer, so the primed values are saved
        // and put back. An empty table starts at 1; a highest number of 41 gives 42.
        const store::Record primed = m_table.rec();
        qint64 number = 1;
        if (m_table.setOrder(autoKey) == store::Ok && m_table.previous() == store::Ok)
            number = m_table.rec().num(field) + 1;
        m_table.rec() = primed;
        m_table.rec().setNum(field, number);
        const int rc = m_table.add();
        if (rc == store::Ok) {
            m_primedAdded = true;
            return Level::Benign;
        }
        if (rc != store::DuplicateKey)
            break;
    }
    errorManager().saveStoreError(m_table.error(), m_table.errorText());
    return errorManager().raiseWithFile(msg::InsertError, m_table.def().name);
}

int StoreFormTable::tryInsert()
{
    // The primed record already exists, so the insert rewrites it; the flag clears only when that
    // rewrite succeeds.
    if (m_primedAdded) {
        const int rc = m_table.put();
        if (rc == store::Ok)
            m_primedAdded = false;
        return rc;
    }
    return m_table.add();
}

int StoreFormTable::tryUpdate() { return m_table.put(); }

Level StoreFormTable::remove(bool ask)
{
    if (ask && errorManager().raise(msg::ConfirmDelete) == Level::Cancel)
        return Level::Cancel;
    if (m_table.erase() == store::Ok)
        return Level::Benign;
    errorManager().saveStoreError(m_table.error(), m_table.errorText());
    return errorManager().raiseWithFile(msg::DeleteError, m_table.def().name);
}

Level StoreFormTable::cancelPrime()
{
    if (!m_primedAdded)
        return Level::Benign;
    if (m_table.erase() != store::Ok) {
        errorManager().saveStoreError(m_table.error(), m_table.errorText());
        return errorManager().raiseWithFile(msg::DeleteError, m_table.def().name);
    }
    m_primedAdded = false;
    return Level::Benign;
}

}  // namespace hal::ui
