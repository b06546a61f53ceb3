/*
 * copyTables works in two passes: it first opens every target to make sure none holds records,
 * then copies each source table in physical order into a target opened exclusively, streaming the
 * adds and flushing once. After each table it computes tableChecksum on both sides and stops at
 * the first mismatch. The returned outcome keeps the reports of the tables finished before any
 * stop. tableChecksum hashes the text of every field, separated by control bytes, in physical
 * order.
 */
#include "store/TableCopy.h"

#include <QCryptographicHash>

namespace hal::store {

namespace {
// Read-only access that denies writes to others, so neither a source nor a target being checked
// can change while it is read.
constexpr int kReadDenyWrite = AccessRead | ShareDenyWrite;

// Builds messages such as "Cannot read Customers: <table's error text>", keeping the table's error
// code and engine code.
Status failureOf(const Table& t, const QString& what)
{
    return Status(t.error(), QStringLiteral("%1 %2: %3").arg(what, t.def().name, t.errorText()), t.engineCode());
}

// Only the status is replaced, so the reports gathered so far reach the caller along with the
// reason for stopping.
CopyOutcome stopped(CopyOutcome out, const Status& why)
{
    static_cast<Status&>(out) = why;
    return out;
}

// Opens the target table, making it first when it is missing.
int openTarget(Table& target)
{
    // Exclusive so that no one else sees or changes a target while it is being filled; only NoFile
    // leads to creating it.
    int rc = target.open(OpenExclusive);
    if (rc == NoFile) {
        if ((rc = target.create()) != Ok)
            return rc;
        rc = target.open(OpenExclusive);
    }
    return rc;
}
}  // namespace

Status tableChecksum(Table& table, qint64& rows, QByteArray& checksum)
{
    rows = 0;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Rewinds to physical order, so the checksum covers every record even when the handle was left
    // at the end by the copy loop.
    table.setOrder(-1);
    int rc;
    while ((rc = table.next()) == Ok) {
        const Record& r = table.rec();
        for (int f = 0; f < r.size(); ++f) {
            hash.addData(r.asText(f).toUtf8());
            // A field separator follows each field and a record separator follows each record, so
            // ("ab","c") and ("a","bc") hash differently.
            hash.addData(QByteArrayView("\x1f", 1));
        }
        hash.addData(QByteArrayView("\x1e", 1));
        ++rows;
    }
    // NoRecord is the normal end of the reading; any other code is a read failure.
    if (rc != NoRecord)
        return failureOf(table, QStringLiteral("Reading"));
    checksum = hash.result().toHex();
    return {};
}

CopyOutcome copyTables(const std::vector<TableDef>& defs, Backend from, Backend to)
{
    CopyOutcome out;
    // First every target: refuse before anything is written.
    for (const TableDef& def : defs) {
        Table target(def, to);
        const int rc = target.open(kReadDenyWrite);
        // A missing target is acceptable: openTarget creates it in the second pass.
        if (rc == NoFile)
            continue;
        if (rc != Ok)
            return stopped(out, failureOf(target, QStringLiteral("Cannot check the target table")));
        if (target.records() != 0)
            return stopped(out, Status(AccessDenied, QStringLiteral("The target already holds records in %1; "
                                                                    "nothing was copied")
                                                         .arg(def.name)));
    }
    for (const TableDef& def : defs) {
        TableCopyReport report;
        report.table = def.name;
        Table source(def, from);
        int rc = source.open(kReadDenyWrite);
        // A missing source is reported and skipped; the copy goes on with the next table.
        if (rc == NoFile) {
            report.missing = true;
            out.tables.push_back(report);
            continue;
        }
        if (rc != Ok)
            return stopped(out, failureOf(source, QStringLiteral("Cannot open the source table")));
        Table target(def, to);
        if (openTarget(target) != Ok)
            return stopped(out, failureOf(target, QStringLiteral("Cannot open the target table")));
        if (target.stream() != Ok)
            return stopped(out, failureOf(target, QStringLiteral("Cannot write")));
        source.setOrder(-1);
        while ((rc = source.next()) == Ok) {
            Record values = source.rec();
            target.rec().swapValues(values);
            if (target.add() != Ok)
                return stopped(out, failureOf(target, QStringLiteral("Cannot add to")));
        }
        if (rc != NoRecord)
            return stopped(out, failureOf(source, QStringLiteral("Cannot read")));
        // The streamed adds must be stored before the read-back, or the target's checksum would
        // miss rows.
        if (target.flush() != Ok)
            return stopped(out, failureOf(target, QStringLiteral("Cannot store")));

        qint64 sourceRows = 0, targetRows = 0;
        QByteArray sourceSum, targetSum;
        if (const Status s = tableChecksum(source, sourceRows, sourceSum); !s.ok())
            return stopped(out, s);
        if (const Status s = tableChecksum(target, targetRows, targetSum); !s.ok())
            return stopped(out, s);
        // Fields are compared through their texts, so a value the target stores differently also
        // counts as a difference.
        if (sourceRows != targetRows || sourceSum != targetSum)
            return stopped(out, Status(StoreFailure, QStringLiteral("The copy of %1 differs from its source "
                                                                    "(%2 records read, %3 stored)")
                                                         .arg(def.name)
                                                         .arg(sourceRows)
                                                         .arg(targetRows)));
        report.rows = targetRows;
        report.checksum = targetSum;
        out.tables.push_back(report);
    }
    return out;
}

}  // namespace hal::store
