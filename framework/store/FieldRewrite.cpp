/*
 * Rewrites chosen fields across many rows of a stored table. It first checks the table's kind, its
 * open state and write access, and hands server tables to PgTable::rewrite. Otherwise it attaches
 * the table's file to the current session and prepares one UPDATE, which it runs once per
 * position. A LockFile on the same file reports records held elsewhere. Each failure returns with
 * the count of records already rewritten.
 */
#include "store/FieldRewrite.h"

#include "store/FieldBinding.h"
#include "store/LockFile.h"
#include "store/PgTable.h"
#include "store/Session.h"
#include "store/SqlNames.h"

#include <QFileInfo>

namespace hal::store {

namespace {

RewriteOutcome failed(int code, const QString& text, int engine, qint64 done)
{
    RewriteOutcome out;
    out.code = code;
    out.text = text;
    out.engine = engine;
    out.done = done;
    return out;
}

}  // namespace

RewriteOutcome rewriteFields(Table& table, const std::vector<qint64>& positions, const Record& values,
                             const std::vector<int>& fields)
{
    const TableDef& def = table.def();
    if (def.kind != TableKind::Stored)
        return failed(Unsupported, QStringLiteral("Rewriting fields is not available for %1").arg(def.name), 0, 0);
    if (!table.isOpen())
        return failed(NotOpen, QStringLiteral("%1 is not open").arg(def.name), 0, 0);
    if (!(table.openMode() & AccessReadWrite))
        return failed(AccessDenied, QStringLiteral("%1 is open read-only").arg(def.name), 0, 0);
    // Nothing to do gives a default outcome with done 0, and no statement is prepared.
    if (positions.empty() || fields.empty())
        return {};

    if (auto* server = dynamic_cast<PgTable*>(TableAccess::impl(table))) {
        RewriteOutcome out;
        static_cast<Status&>(out) = server->rewrite(positions, values, fields, out.done);
        return out;
    }
    const TableLocation where = locateTable(table.name());
    const QString& tableName = where.table;
    Session& session = Session::current();
    QByteArray schema;
    // The table is open, so this only counts one more user of its attachment.
    if (const Status attached = session.attach(where.file, def.owner.toUtf8(), false, schema); !attached.ok())
        return failed(attached.code, attached.text, attached.engine, 0);
    // Release keeps a copy of the schema name and runs on every return below, failures included,
    // so the attachment count drops back.
    struct Release {
        QByteArray schema;
        ~Release() { Session::current().release(schema); }
    } release{schema};
    LockFile holds;
    if (!holds.attach(where.file))
        return failed(AccessDenied, QStringLiteral("Cannot open %1").arg(where.file), 0, 0);

    // For fields {3, 5} this builds UPDATE schema.T SET A = ?1, B = ?2, version = version + 1
    // WHERE rowid = ?3; index ends at 3, the rowid's placeholder.
    QByteArray sql = "UPDATE " + schema + "." + quoteIdent(tableName) + " SET ";
    int index = 1;
    for (int field : fields)
        sql += quoteIdent(def.fields[size_t(field)].bareName().toUpper()) + " = ?" + QByteArray::number(index++) + ", ";
    const QByteArray version(kVersionColumn);
    sql += version + " = " + version + " + 1 WHERE rowid = ?" + QByteArray::number(index);
    Statement st(session.db(), sql);
    if (!st.valid()) {
        const Status f = session.failureFromEngine(st.prepareError());
        return failed(f.code, f.text, f.engine, 0);
    }
    // The new values are the same for every record, so they are bound once; only the rowid changes
    // inside the loop.
    for (size_t i = 0; i < fields.size(); ++i)
        bindField(st.get(), int(i) + 1, values, fields[i]);
    qint64 done = 0;
    for (qint64 position : positions) {
        if (holds.heldByOthers(tableName, position))
            return failed(RecordHeld, QStringLiteral("The record is held by another workstation"), 0, done);
        sqlite3_bind_int64(st.get(), index, position);
        const int rc = sqlite3_step(st.get());
        // Resetting straight after the step makes the statement reusable and keeps its bindings.
        sqlite3_reset(st.get());
        if (rc != SQLITE_DONE) {
            // The mask takes the primary code out of an extended one, so any constraint failure
            // becomes DuplicateKey.
            if ((rc & 0xFF) == SQLITE_CONSTRAINT)
                return failed(DuplicateKey, QString::fromUtf8(sqlite3_errmsg(session.db())), rc, done);
            const Status f = session.failureFromEngine(rc);
            return failed(f.code, f.text, f.engine, done);
        }
        // A step that changes no row means that rowid no longer exists.
        if (sqlite3_changes(session.db()) == 0)
            return failed(NoRecord, QStringLiteral("The record is no longer in %1").arg(def.name), 0, done);
        ++done;
    }
    RewriteOutcome out;
    out.done = done;
    return out;
}

}  // namespace hal::store
