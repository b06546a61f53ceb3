/*
 * Defines the four security tables and manages per-thread handles with use counts. table creates a
 * thread's handle lazily from tableDef. useTable opens the handle on the first use and counts
 * later ones, releaseTable closes it when the count falls to 0, and TableUse ties one use to a
 * scope while keeping the first one for the session. When State.generation rises, each thread
 * drops its handles and counts the next time it touches them, so definitions are rebuilt from the
 * folder and owner then in force. openTable turns open failures into messages, a key rebuild or a
 * recovery retry, and ends the host for missing files or lasting errors.
 */
#include "core/Tables.h"

#include "core/Messages.h"
#include "core/PasswordHash.h"
#include "core/Scramble.h"
#include "core/State.h"

#include <memory>

namespace hal::security {

using namespace store;

namespace {

struct ThreadTables {
    int generation = -1;
    std::unique_ptr<Table> handles[TableCount];
    int counts[TableCount] = {0, 0, 0, 0};
};

ThreadTables& threadTables()
{
    thread_local ThreadTables tables;
    // Resetting the unique_ptrs destroys the old handles, and the counts go to 0 so the next use
    // opens afresh.
    if (tables.generation != state().generation) {
        for (auto& h : tables.handles)
            h.reset();
        for (int& c : tables.counts)
            c = 0;
        tables.generation = state().generation;
    }
    return tables;
}

KeyDef key(const char* name, std::vector<KeyPart> parts, bool unique, bool caseSensitive = false)
{
    KeyDef k;
    k.name = QString::fromLatin1(name);
    k.parts = std::move(parts);
    k.unique = unique;
    k.caseSensitive = caseSensitive;
    return k;
}

// The name a table is opened by: the folder, the container file and the internal name, all
// lower-cased (existing folders are still found whatever their case).
QString openName(const char* file, const char* internal)
{
    // For example, with the folder "C:\Sec\" the operators table opens as "c:\sec\dsvt2.tps\!ope".
    return (state().folder + QLatin1String(file) + QLatin1String("\\!") + QLatin1String(internal)).toLower();
}

int openTable(TableId id, Table& t, bool create)
{
    if (create)
        t.create();  // an existing table is left alone
    int rc = t.open(OpenShared);
    // AlreadyOpen counts as success, so a handle that is still open is reused.
    if (rc == Ok || rc == AlreadyOpen)
        return Ok;
    // Audit log failures are only reported, never retried or fatal, and the caller gets the code.
    if (id == Log) {
        showBox(QStringLiteral("AuditLog ") + t.errorText());
        return rc;
    }
    // A missing file or folder ends the host with code 200. If the exit hook returns, rc goes back
    // to the caller.
    if (rc == NoFile || rc == NoPath) {
        showMessage(QStringLiteral("NoFile"), MessageIcon::Critical);
        endHost(200);
        return rc;
    }
    if (rc == BadKey) {
        const QString question = t.def().name + QStringLiteral(" key file is invalid.  Do you ") +
                                 QStringLiteral("want to rebuild the key?");
        // Declining the rebuild leaves rc as BadKey, which falls through to the disk error below.
        if (showBox(question, MessageIcon::Question, ButtonYes | ButtonNo, ButtonYes, QStringLiteral("Invalid Key")) ==
            ButtonYes) {
            if (t.rebuildKeys() != Ok)
                showBox(QStringLiteral("Error Rebuilding Key!"), MessageIcon::Warning, ButtonOk, ButtonOk,
                        QStringLiteral("Key Rebuild Error"));
            rc = t.open(OpenShared);
        }
    } else if (rc == BadLayout) {
        // An invalid layout is not retried and so also ends in the disk error.
        showBox(QStringLiteral("Invalid File!"));
    } else {
        // Another station may have stopped in the middle of a change.
        t.send(QStringLiteral("Recover=10"));
        rc = t.open(OpenShared);
    }
    // Every retry path arrives here: success returns Ok, and anything else ends the host with code
    // 200.
    if (rc == Ok || rc == AlreadyOpen)
        return Ok;
    showBox(QStringLiteral("Disk Error"), MessageIcon::Critical);
    endHost(200);
    return rc;
}

}  // namespace

TableDef tableDef(TableId id)
{
    // Paths are settled first because openName reads the folder and the owner comes from the
    // state.
    ensurePaths();
    const State& s = state();
    TableDef d;
    d.kind = TableKind::Stored;
    switch (id) {
    case Ope:
        d.name = QStringLiteral("ds_Operators");
        d.prefix = QStringLiteral("OPE");
        d.openName = openName("dsvt2.tps", "ope");
        d.owner = s.owner1;
        // Logins are kept scrambled (as hex); passwords only as hashes, the second hash being
        // that of the upper-cased password for the case-insensitive option.
        d.fields = {textField(QStringLiteral("OPE:LOGIN"), 2 * LoginWidthBytes),
                    textField(QStringLiteral("OPE:FIRSTNAME"), 20),
                    textField(QStringLiteral("OPE:SURNAME"), 20),
                    textField(QStringLiteral("OPE:PASSWORD"), HashWidth),
                    longField(QStringLiteral("OPE:NUMBER")),
                    longField(QStringLiteral("OPE:USERGROUP")),
                    dateField(QStringLiteral("OPE:LASTPASSWORDCHANGEDATE")),
                    longField(QStringLiteral("OPE:HOOK1")),
                    textField(QStringLiteral("OPE:HOOK2"), 20),
                    textField(QStringLiteral("OPE:PASSWORDNOCASE"), HashWidth)};
        // Both keys are unique. Two users with the same surname and first name are refused through
        // OPE:KEY, and the login key compares the hex text case-sensitively.
        d.keys = {key("OPE:KEY", {{OpeSurname, false}, {OpeFirstName, false}}, true),
                  key("OPE:LOGINKEY", {{OpeLogin, false}}, true, true)};
        break;
    case Acc:
        d.name = QStringLiteral("ds_Access");
        d.prefix = QStringLiteral("ACC");
        d.openName = openName("dsvt2.tps", "access");
        d.owner = s.owner1;
        d.fields = {longField(QStringLiteral("ACC:APPLICATION")), longField(QStringLiteral("ACC:OPERATOR")),
                    longField(QStringLiteral("ACC:HASHNUMBER")),  longField(QStringLiteral("ACC:ACCESS")),
                    longField(QStringLiteral("ACC:MOREACCESS")),  longField(QStringLiteral("ACC:EVENMOREACCESS"))};
        d.keys = {key("ACC:KEY", {{AccApplication, false}, {AccOperator, false}, {AccHashNumber, false}}, true)};
        d.keys[0].primary = true;
        break;
    case Nam:
        d.name = QStringLiteral("ds_Names");
        d.prefix = QStringLiteral("NAM");
        d.openName = openName("dsvt2.tps", "sna");
        d.owner = s.owner1;
        d.fields = {longField(QStringLiteral("NAM:APPNUMBER")), textField(QStringLiteral("NAM:NAME"), 2 * NameWidthBytes),
                    longField(QStringLiteral("NAM:HASHNUMBER"))};
        d.keys = {key("NAM:KEY", {{NamAppNumber, false}, {NamName, false}}, true, true)};
        break;
    case Log:
    // Any id not listed, TableCount included, gets the audit log definition, which sets no owner.
    default:
        d.name = QStringLiteral("AuditLog");
        d.prefix = QStringLiteral("LOG");
        // Unencrypted, so it cannot share the encrypted container file.
        d.openName = openName("dsvt2log.tps", "log");
        d.fields = {textField(QStringLiteral("LOG:OPERATORCODE"), 8), longField(QStringLiteral("LOG:APPLICATION")),
                    longField(QStringLiteral("LOG:WINDOWNUMBER")),    longField(QStringLiteral("LOG:ACTION")),
                    dateField(QStringLiteral("LOG:DATE")),            timeField(QStringLiteral("LOG:TIME")),
                    textField(QStringLiteral("LOG:MACHINENAME"), 8),  textField(QStringLiteral("LOG:DESCRIPTION"), 40)};
        // This key allows duplicates because many entries can share a date and time.
        d.keys = {key("LOG:KEY", {{LogDate, false}, {LogTime, false}}, false)};
        break;
    }
    return d;
}

Table& table(TableId id)
{
    // The lock covers tableDef, which reads, and on first use sets, the shared paths.
    Guard guard(libraryLock());
    ThreadTables& tt = threadTables();
    if (!tt.handles[id])
        tt.handles[id] = std::make_unique<Table>(tableDef(id));
    return *tt.handles[id];
}

int useTable(TableId id, bool create)
{
    Guard guard(libraryLock());
    Table& t = table(id);
    ThreadTables& tt = threadTables();
    // If the handle was closed while its count was still above 0, it is reopened and the count
    // restarts at 1.
    if (tt.counts[id] > 0 && t.isOpen()) {
        ++tt.counts[id];
        return Ok;
    }
    const int rc = openTable(id, t, create);
    if (rc != Ok)
        return rc;
    // On failure the code returns above, leaving the count as it was.
    tt.counts[id] = 1;
    return Ok;
}

void releaseTable(TableId id)
{
    Guard guard(libraryLock());
    ThreadTables& tt = threadTables();
    // Extra releases are ignored, so the count never goes below 0.
    if (tt.counts[id] <= 0)
        return;
    if (--tt.counts[id] == 0 && tt.handles[id])
        tt.handles[id]->close();
}

int openCount(TableId id)
{
    Guard guard(libraryLock());
    return threadTables().counts[id];
}

void closeAllTables()
{
    Guard guard(libraryLock());
    ThreadTables& tt = threadTables();
    for (int i = 0; i < TableCount; ++i) {
        // Counts go to 0 even for uses still held by TableUse objects, whose destructors then find
        // 0 and do nothing.
        tt.counts[i] = 0;
        if (tt.handles[i])
            tt.handles[i]->close();
    }
}

TableUse::TableUse(TableId id, bool create) : m_id(id)
{
    Guard guard(libraryLock());
    // For example, on a fresh thread the first useTable makes the count 1 and the second makes it
    // 2. The destructor brings it back to 1, so the table stays open between operations.
    const bool first = openCount(id) == 0;
    m_result = useTable(id, create);
    // The first use on a thread is kept for the session (dropped by ds_CloseTables).
    if (m_result == Ok && first)
        useTable(id);
}

TableUse::~TableUse()
{
    // A failed use added no count, so nothing is released.
    if (m_result == Ok)
        releaseTable(m_id);
}

}  // namespace hal::security
