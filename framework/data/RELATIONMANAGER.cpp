/*
 * Keeps a table's relations to child tables and carries a parent's update or delete through them.
 * addRelation stores, for each child, an update mode, a delete mode, the child key and the linking
 * (parent field, child field) pairs. update and deleteRecord open every reachable table,
 * optionally run the change inside a nested transaction from beginFrame, and re-read the stored
 * row. They then walk the children: findChildren collects child positions, and cascadeUpdate and
 * deleteChildren apply Restrict, Cascade or Clear recursively. Errors are collected in a Failure
 * naming the file where they arose and are raised on that file.
 */
#include "data/RELATIONMANAGER.h"

#include "data/KeyValues.h"
#include "errors/StandardMessages.h"
#include "store/FieldRewrite.h"

#include <algorithm>

namespace hal::data {

using namespace hal::store;

namespace {
bool contains(const std::vector<RELATIONMANAGER*>& v, const RELATIONMANAGER* r)
{
    return std::find(v.begin(), v.end(), r) != v.end();
}
bool hasRules(const Relation& r)
{
    return r.updateMode != RelationMode::None || r.deleteMode != RelationMode::None;
}
// Only Cascade and Clear write child rows. Restrict only reads them, and None does not look at
// them.
bool writes(RelationMode m) { return m == RelationMode::Cascade || m == RelationMode::Clear; }
}  // namespace

// Copies table t's error state into this Failure and attributes it to file f, which may be a child
// rather than the table that started the change.
void RELATIONMANAGER::Failure::from(FILEMANAGER& f, const Table& t)
{
    file = &f;
    code = t.error();
    text = t.errorText();
    engine = t.engineCode();
}

RELATIONMANAGER::RELATIONMANAGER(FILEMANAGER& file) : m_file(file) {}
RELATIONMANAGER::~RELATIONMANAGER() = default;

// The order of addRelation calls is the order in which cascadeUpdate and deleteChildren visit
// children. Failure::topRelation is an index into this list.
void RELATIONMANAGER::addRelation(RELATIONMANAGER& related, RelationMode updateMode, RelationMode deleteMode,
                                  int hisKey, std::vector<std::pair<int, int>> fields)
{
    Relation r;
    r.file = &related;
    r.updateMode = updateMode;
    r.deleteMode = deleteMode;
    r.hisKey = hisKey;
    r.fields = std::move(fields);
    m_relations.push_back(std::move(r));
}

// cascadeUpdate uses this to decide whether a child's rows must be rewritten one by one so that
// the child's own children follow.
bool RELATIONMANAGER::followsUpdates() const
{
    return std::any_of(m_relations.begin(), m_relations.end(),
                       [](const Relation& r) { return r.updateMode != RelationMode::None; });
}

void RELATIONMANAGER::setUseLogout(bool on, int timeoutSeconds)
{
    m_useLogout = on;
    m_logoutTimeout = timeoutSeconds;
}

// ---- which tables go together ---------------------------------------------------------------

// This table and, through relations with rules, the tables a change may reach. With
// `onlyFrame`, only relations whose rule (for delete or update) writes to the children.
void RELATIONMANAGER::visitRules(std::vector<RELATIONMANAGER*>& out, bool forDelete, bool onlyFrame)
{
    // The visited check stops cycles, such as a table related to itself or A to B to A. It also
    // keeps each table in the list only once.
    if (contains(out, this))
        return;
    out.push_back(this);
    for (const Relation& r : m_relations) {
        const bool follow = onlyFrame ? writes(forDelete ? r.deleteMode : r.updateMode) : hasRules(r);
        if (follow)
            r.file->visitRules(out, forDelete, onlyFrame);
    }
}

std::vector<RELATIONMANAGER*> RELATIONMANAGER::reachable()
{
    std::vector<RELATIONMANAGER*> out;
    visitRules(out, false, false);
    // Tables related without rules open alongside but are not followed further.
    const size_t ruled = out.size();
    // Only the first `ruled` entries are scanned. For example, if A has a ruled relation to B, an
    // unruled one to C, and C a ruled one to D, visitRules yields [A, B]; this loop adds C but
    // never D.
    for (size_t i = 0; i < ruled; ++i) {
        for (const Relation& r : out[i]->m_relations) {
            if (!contains(out, r.file))
                out.push_back(r.file);
        }
    }
    return out;
}

Level RELATIONMANAGER::openAll(std::vector<RELATIONMANAGER*>& opened)
{
    opened.clear();
    // On the first open that is not Benign, the tables opened so far are closed in reverse and the
    // failing level is returned, with `opened` left empty.
    for (RELATIONMANAGER* rm : reachable()) {
        const Level l = rm->m_file.open();
        if (l != Level::Benign) {
            closeAll(opened);
            opened.clear();
            return l;
        }
        opened.push_back(rm);
    }
    return Level::Benign;
}

void RELATIONMANAGER::closeAll(const std::vector<RELATIONMANAGER*>& opened)
{
    for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        (*it)->m_file.close();
}

Level RELATIONMANAGER::open()
{
    std::vector<RELATIONMANAGER*> opened;
    return openAll(opened);
}

Level RELATIONMANAGER::close()
{
    // Closes every reachable table without checking which ones open() succeeded on, and always
    // reports Benign.
    closeAll(reachable());
    return Level::Benign;
}

Level RELATIONMANAGER::beginFrame(bool forDelete, std::optional<store::Transaction>& frame)
{
    std::vector<RELATIONMANAGER*> involved;
    // Only tables whose rule writes to children join the transaction. Each must be put in use
    // first, and for a delete the deleteWrites hook may add further tables.
    visitRules(involved, forDelete, true);
    std::vector<Table*> tables;
    for (RELATIONMANAGER* rm : involved) {
        if (const Level l = rm->m_file.use(); l != Level::Benign)
            return l;
        tables.push_back(&rm->m_file.table());
    }
    if (forDelete)
        deleteWrites(tables);
    // Inside a caller's transaction or bulk stream the change is a unit of its own: a failure
    // undoes this change alone and leaves the caller's earlier work standing.
    frame.emplace(tables, m_logoutTimeout, store::Transaction::IfRunning::Nest);
    if (frame->ok())
        return Level::Benign;
    const store::Status failed = frame->status();
    frame.reset();
    // A failed status with a code of 0 is reported as EngineError. The empty frame then tells the
    // caller that no transaction is running.
    m_file.raiseStore(msg::TransactionError, failed.code ? failed.code : EngineError, failed.text);
    return Level::Notify;
}

// The watch of this thread's record follows the stored row again after a rollback undid our
// own rewrite of it.
void RELATIONMANAGER::rewatch()
{
    Table& t = m_file.table();
    // Keeps a copy of the buffer and rereads the stored row so the watch follows it. It then swaps
    // the copied values back, so the buffer still holds what it held before.
    Record mine = t.rec();
    if (t.reget() == Ok)
        t.rec().swapValues(mine);
}

bool RELATIONMANAGER::readStored(Record& into, Failure& f)
{
    Table& t = m_file.table();
    // Reads through the separate scan handle at the main table's position. The main buffer keeps
    // its edited values, and `into` receives the row as stored. A NoRecord code here means the row
    // is gone.
    Table* scan = m_file.scanHandle();
    if (!scan) {
        f.from(m_file, m_file.scanAttempt());
        return false;
    }
    if (scan->restore(t.position()) != Ok) {
        f.from(m_file, *scan);
        return false;
    }
    into = scan->rec();
    return true;
}

// ---- children ---------------------------------------------------------------------------

bool RELATIONMANAGER::findChildren(const Relation& r, const Record& parent, std::vector<qint64>& positions, Failure& f)
{
    positions.clear();
    FILEMANAGER& child = r.file->m_file;
    if (child.use() != Level::Benign) {
        f.from(child, child.table());
        return false;
    }
    Table* scan = child.scanHandle();
    if (!scan) {
        f.from(child, child.scanAttempt());
        return false;
    }
    const KeyDef& key = scan->def().keys[size_t(r.hisKey)];
    auto isLink = [&](int field) {
        return std::any_of(r.fields.begin(), r.fields.end(), [&](const auto& p) { return p.second == field; });
    };
    // Counts the leading key components that are link fields. With links on fields {3, 5} and key
    // parts [3, 5, 7], lead is 2, so the children are together. With parts [3, 7, 5], lead is 1,
    // and every record read is checked without stopping at a mismatch.
    size_t lead = 0;
    while (lead < key.parts.size() && isLink(key.parts[lead].field))
        ++lead;
    // The children sit together in the key when the link is its leading components.
    const bool together = lead >= r.fields.size();

    Record& buffer = scan->rec();
    // Clearing first leaves non-link fields blank. `wanted` is copied before setKeyEdge overwrites
    // the trailing components with extremes.
    buffer.clear();
    for (const auto& [mine, his] : r.fields)
        copyField(parent, mine, buffer, his);
    const Record wanted = buffer;
    int rc;
    if (together) {
        setKeyEdge(buffer, key, lead, true);
        rc = scan->setOrderFrom(r.hisKey);
    } else {
        rc = scan->setOrder(r.hisKey);
    }
    if (rc == Ok)
        rc = scan->next();
    while (rc == Ok) {
        bool match = true;
        for (const auto& link : r.fields)
            match = match && compareField(scan->rec(), wanted, link.second, key.caseSensitive) == 0;
        if (match)
            positions.push_back(scan->position());
        else if (together)
            break;
        rc = scan->next();
    }
    // NoRecord here just means the scan reached the end of the table.
    if (rc != Ok && rc != NoRecord) {
        f.from(child, *scan);
        return false;
    }
    return true;
}

bool RELATIONMANAGER::cascadeUpdate(const Record& before, const Record& after, Failure& f, bool top)
{
    for (size_t i = 0; i < m_relations.size(); ++i) {
        const Relation& r = m_relations[i];
        if (r.updateMode == RelationMode::None)
            continue;
        bool changed = false;
        for (const auto& link : r.fields)
            changed = changed || compareField(before, after, link.first, true) != 0;
        if (!changed)
            continue;
        // Only the outermost call (top) records which of this table's relations led to the
        // failure. Nested calls pass `top` as false.
        auto failed = [&] {
            if (top && f.topRelation < 0)
                f.topRelation = int(i);
            return false;
        };
        std::vector<qint64> positions;
        if (!findChildren(r, before, positions, f))
            return failed();
        if (positions.empty())
            continue;
        RELATIONMANAGER& child = *r.file;
        if (r.updateMode == RelationMode::Restrict) {
            f.file = &child.m_file;
            f.restricted = true;
            return failed();
        }
        Table* scan = child.m_file.scanHandle();
        // Fast path, used when the child has no update rules of its own and is a Stored table. For
        // Clear, `values` is left as constructed and only the listed link fields are written.
        if (!child.followsUpdates() && scan->def().kind == TableKind::Stored) {
            // Nothing depends on these children in turn: set just the linking fields, which
            // touches only the keys over them.
            Record values(&scan->def());
            std::vector<int> fields;
            for (const auto& [mine, his] : r.fields) {
                if (r.updateMode == RelationMode::Cascade)
                    copyField(after, mine, values, his);
                fields.push_back(his);
            }
            const RewriteOutcome out = rewriteFields(*scan, positions, values, fields);
            if (out.code != Ok) {
                f.file = &child.m_file;
                f.code = out.code;
                f.text = out.text;
                f.engine = out.engine;
                return failed();
            }
            continue;
        }
        // Otherwise each child row is rewritten and its before and after values are passed down,
        // so grandchildren follow. A Restrict or error at any depth fails the whole chain.
        for (qint64 position : positions) {
            if (scan->restore(position) != Ok) {
                f.from(child.m_file, *scan);
                return failed();
            }
            const Record childBefore = scan->rec();
            for (const auto& [mine, his] : r.fields) {
                if (r.updateMode == RelationMode::Cascade)
                    copyField(after, mine, scan->rec(), his);
                else
                    blankField(scan->rec(), his);
            }
            if (scan->put() != Ok) {
                f.from(child.m_file, *scan);
                return failed();
            }
            const Record childAfter = scan->rec();
            if (!child.cascadeUpdate(childBefore, childAfter, f, false))
                return failed();
        }
    }
    return true;
}

bool RELATIONMANAGER::deleteChildren(const Record& parent, Failure& f, std::vector<DeferredReport>& deferred)
{
    for (const Relation& r : m_relations) {
        if (r.deleteMode == RelationMode::None)
            continue;
        std::vector<qint64> positions;
        if (!findChildren(r, parent, positions, f))
            return false;
        if (positions.empty())
            continue;
        RELATIONMANAGER& child = *r.file;
        // Restrict stops the delete before this relation touches any child. Writes already made
        // for earlier relations stay in the surrounding transaction.
        if (r.deleteMode == RelationMode::Restrict) {
            f.file = &child.m_file;
            f.restricted = true;
            return false;
        }
        Table* scan = child.m_file.scanHandle();
        for (qint64 position : positions) {
            if (scan->restore(position) != Ok) {
                f.from(child.m_file, *scan);
                return false;
            }
            int rc;
            // Clear blanks the link fields and writes the row back. Cascade runs the deleting hook
            // and removes grandchildren before erasing the child itself.
            if (r.deleteMode == RelationMode::Clear) {
                for (const auto& link : r.fields)
                    blankField(scan->rec(), link.second);
                rc = scan->put();
            } else {
                const Record doomed = scan->rec();
                child.deleting(doomed, deferred);
                if (!child.deleteChildren(doomed, f, deferred))
                    return false;
                // The grandchildren's deletes may have moved this handle when the chain
                // returns to the same table.
                rc = scan->position() == position ? Ok : scan->restore(position);
                if (rc == Ok)
                    rc = scan->erase();
            }
            if (rc != Ok) {
                f.from(child.m_file, *scan);
                return false;
            }
        }
    }
    return true;
}

// ---- update and delete ------------------------------------------------------------------

Level RELATIONMANAGER::update(bool redisplay)
{
    // The steps run in order: use, validate, open related tables, optional frame, read the stored
    // row, put, cascade, commit. The Closer closes the opened tables on every return.
    if (const Level l = m_file.use(); l != Level::Benign)
        return l;
    if (const Level l = m_file.validateRecord(); l != Level::Benign)
        return l;
    struct Closer {
        RELATIONMANAGER* rm;
        std::vector<RELATIONMANAGER*> opened;
        ~Closer() { rm->closeAll(opened); }
    } closer{this, {}};
    if (const Level l = openAll(closer.opened); l != Level::Benign)
        return l;

    Table& t = m_file.table();
    // Position 0 means no record has been read.
    if (t.position() == 0) {
        // Nothing read to rewrite: the store's own failure says so.
        const int rc = t.put();
        return m_file.reportUpdateFailure(rc, t.errorText(), t.engineCode(), redisplay);
    }
    std::optional<store::Transaction> frame;
    if (m_useLogout) {
        if (const Level l = beginFrame(false, frame); l != Level::Benign)
            return l;
    }
    Failure f;
    // `before` must hold the stored link values, because children are found by the old link rather
    // than the edited one.
    Record before = t.rec();
    if (!readStored(before, f)) {
        frame.reset();
        // The record read is no longer stored: another station deleted (or archived) it, which
        // the user is told as for any change made by another station.
        const int code = f.code == NoRecord ? RecordChanged : f.code;
        return f.file->reportUpdateFailure(code, f.text, f.engine, redisplay);
    }
    int rc = t.put();
    if (rc != Ok) {
        const QString text = t.errorText();
        const int engine = t.engineCode();
        frame.reset();
        return m_file.reportUpdateFailure(rc, text, engine, redisplay);
    }
    // Dropping the frame rolls back this change alone. The rollback also undid the put, so rewatch
    // lines the watch up with the stored row again.
    if (!cascadeUpdate(before, t.rec(), f, true)) {
        if (frame) {
            frame.reset();
            rewatch();
        }
        if (f.restricted) {
            // Puts the refused relation's link fields back to their stored values in the buffer,
            // so the edit that caused the refusal does not stay on screen.
            if (f.topRelation >= 0) {
                for (const auto& link : m_relations[size_t(f.topRelation)].fields)
                    copyField(before, link.first, t.rec(), link.first);
            }
            f.file->raiseStore(msg::RestrictUpdate, Ok, QString());
            return Level::Notify;
        }
        f.file->raiseStore(msg::UpdateError, f.code, f.text, f.engine);
        return Level::Notify;
    }
    if (frame) {
        if (const store::Status committed = frame->commit(); !committed.ok()) {
            rewatch();
            m_file.raiseStore(msg::UpdateError, committed.code, committed.text);
            return Level::Notify;
        }
    }
    return Level::Benign;
}

void RELATIONMANAGER::deleting(const Record&, std::vector<DeferredReport>&) {}

void RELATIONMANAGER::deleteWrites(std::vector<store::Table*>&) {}

void RELATIONMANAGER::report(const std::vector<DeferredReport>& deferred)
{
    for (const DeferredReport& d : deferred)
        d.file->raiseStore(d.id, d.code, d.text, d.engine, d.key);
}

// Reports nothing and returns only success or failure. Deferred reports are never raised here: any
// report from the deleting hook makes the call return false.
bool RELATIONMANAGER::deleteJoined()
{
    // Outside a transaction each write would commit on its own and a failure would leave half
    // a delete behind.
    if (!store::Transaction::running() || m_file.use() != Level::Benign)
        return false;
    struct Closer {
        RELATIONMANAGER* rm;
        std::vector<RELATIONMANAGER*> opened;
        ~Closer() { rm->closeAll(opened); }
    } closer{this, {}};
    if (openAll(closer.opened) != Level::Benign)
        return false;
    Table& t = m_file.table();
    if (t.position() == 0)
        return false;
    std::vector<DeferredReport> deferred;
    Failure f;
    Record stored = t.rec();
    if (!readStored(stored, f))
        return false;
    deleting(stored, deferred);
    return deferred.empty() && deleteChildren(stored, f, deferred) && deferred.empty() && t.erase() == Ok;
}

Level RELATIONMANAGER::deleteRecord(bool ask)
{
    if (const Level l = m_file.use(); l != Level::Benign)
        return l;
    if (ask) {
        m_file.errors().setFile(def().name);
        if (m_file.errors().raise(msg::ConfirmDelete) != Level::Benign)
            return Level::Cancel;
    }
    struct Closer {
        RELATIONMANAGER* rm;
        std::vector<RELATIONMANAGER*> opened;
        ~Closer() { rm->closeAll(opened); }
    } closer{this, {}};
    if (const Level l = openAll(closer.opened); l != Level::Benign)
        return l;

    Table& t = m_file.table();
    // Each pass opens a fresh frame. The loop repeats only when the user accepts RetryDelete after
    // an erase or read failure.
    for (;;) {
        std::optional<store::Transaction> frame;
        if (m_useLogout) {
            if (const Level l = beginFrame(true, frame); l != Level::Benign)
                return l;
        }
        std::vector<DeferredReport> deferred;
        Failure f;
        Record stored = t.rec();
        bool ok = t.position() != 0 && readStored(stored, f);
        if (ok) {
            // Reports deferred by the deleting hook are raised once the frame has been dropped or
            // committed.
            deleting(stored, deferred);
            // What `deleting` failed to do before a record goes (its archive copy) would be lost
            // with it: the record stays, and the failure is what the user is told.
            if (deferred.empty())
                ok = deleteChildren(stored, f, deferred);
            if (ok && !deferred.empty()) {
                frame.reset();
                report(deferred);
                return Level::Notify;
            }
            if (!ok) {
                frame.reset();
                report(deferred);
                f.file->raiseStore(f.restricted ? msg::RestrictDelete : msg::DeleteError, f.restricted ? Ok : f.code,
                                   f.text, f.engine);
                return Level::Notify;
            }
        }
        // rc becomes the erase result when everything before it succeeded. Otherwise it is
        // NoRecord when nothing was read, or the code from readStored.
        int rc = ok ? t.erase() : (t.position() == 0 ? NoRecord : f.code);
        // The record read is no longer stored as it was: another station changed or deleted it.
        const bool overtaken = rc == RecordChanged || (!ok && t.position() != 0 && rc == NoRecord);
        if (overtaken) {
            const QString text = ok ? t.errorText() : f.text;
            frame.reset();
            report(deferred);
            return m_file.reportUpdateFailure(RecordChanged, text, 0, false);
        }
        if (rc != Ok) {
            const QString text = ok ? t.errorText() : f.text;
            frame.reset();
            report(deferred);
            if (m_file.raiseStore(msg::RetryDelete, rc, text) == Level::Benign)
                continue;
            return Level::Notify;
        }
        if (frame) {
            // A failed commit leaves the record in place, and the user is told about the commit
            // failure.
            if (const store::Status committed = frame->commit(); !committed.ok()) {
                report(deferred);
                m_file.raiseStore(msg::DeleteError, committed.code, committed.text);
                return Level::Notify;
            }
        }
        report(deferred);
        return Level::Benign;
    }
}

}  // namespace hal::data
