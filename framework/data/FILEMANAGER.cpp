#include "data/FILEMANAGER.h"

#include "data/DataUpgrade.h"
#include "data/KeyValues.h"
#include "errors/StandardMessages.h"
#include "store/Session.h"
#include "store/Transaction.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace hal::data {

using namespace hal::store;

namespace {
std::atomic<quint64> g_nextSerial{1};
constexpr int kNumberingAttempts = 3;
// The wait for the write lock a number is taken under; it runs on while other stations commit.
constexpr int kNumberingSeconds = 5;
}  // namespace

struct FILEMANAGER::ThreadState {
    std::unique_ptr<Table> table;
    std::unique_ptr<Table> scan;
    int used = 0;
    bool opened = false;
    bool allowRepairs = true;
    int access = 0;
    bool autoIncDone = false;
    qint64 autoIncPosition = 0;
    int nextBuffer = 1;
    std::vector<std::pair<int, Record>> buffers;
    quint16 lastError = 0;
};

namespace {
// Per thread, by manager serial (a manager made later at the same address must not inherit
// another's handles).
template <typename State>
std::unordered_map<quint64, std::unique_ptr<State>>& statesOfThread()
{
    // The thread's connection must outlive the handles kept here: thread-local objects are
    // destroyed in the reverse order of their construction, so make sure it exists first.
    Session::current();
    thread_local std::unordered_map<quint64, std::unique_ptr<State>> states;
    return states;
}
}  // namespace

FILEMANAGER::FILEMANAGER(const TableDef& def, ErrorManager* errors)
    : m_def(def), m_serial(g_nextSerial++), m_errors(errors)
{
    for (int k = 0; k < int(m_def.keys.size()); ++k) {
        if (m_def.keys[k].autoNumber && !m_def.keys[k].parts.empty()) {
            m_autoKey = k;
            break;
        }
    }
}

FILEMANAGER::~FILEMANAGER()
{
    // Other threads' handles go when those threads end; this thread's go now.
    auto& states = statesOfThread<ThreadState>();
    states.erase(m_serial);
}

QString FILEMANAGER::fileName() const { return m_def.openName; }

void FILEMANAGER::setOpenMode(int access)
{
    m_openMode = access;
    m_openModeOverridden = true;
}

ErrorManager& FILEMANAGER::errors() const { return m_errors ? *m_errors : errorManager(); }

FILEMANAGER::ThreadState& FILEMANAGER::state() const
{
    auto& states = statesOfThread<ThreadState>();
    auto& slot = states[m_serial];
    if (!slot) {
        slot = std::make_unique<ThreadState>();
        slot->table = std::make_unique<Table>(m_def);
    }
    return *slot;
}

FILEMANAGER::ThreadState* FILEMANAGER::existingState() const
{
    auto& states = statesOfThread<ThreadState>();
    auto it = states.find(m_serial);
    return it == states.end() ? nullptr : it->second.get();
}

Table& FILEMANAGER::table() { return *state().table; }

int FILEMANAGER::usage() const
{
    const ThreadState* s = existingState();
    return s ? s->used : 0;
}

bool FILEMANAGER::isOpened() const
{
    const ThreadState* s = existingState();
    return s && s->opened;
}

int FILEMANAGER::accessInForce() const
{
    const ThreadState* s = existingState();
    return s && s->opened ? s->access : 0;
}

bool FILEMANAGER::autoIncDone() const
{
    const ThreadState* s = existingState();
    return s && s->autoIncDone;
}

quint16 FILEMANAGER::lastError() const
{
    const ThreadState* s = existingState();
    return s ? s->lastError : 0;
}

// ---- messages -------------------------------------------------------------------------------

Level FILEMANAGER::raiseStore(quint16 id, int code, const QString& text, int engine, int key)
{
    ErrorManager& em = errors();
    em.saveStoreError(code, text, engine);
    em.setFile(m_def.name);
    em.setKey(key >= 0 && key < int(m_def.keys.size()) ? m_def.keys[size_t(key)].name : QString());
    state().lastError = id;
    return em.raise(id);
}

Level FILEMANAGER::raiseFromTable(quint16 id)
{
    const Table& t = table();
    return raiseStore(id, t.error(), t.errorText(), t.engineCode(), t.errorKey());
}

// ---- open and close -----------------------------------------------------------------------

int FILEMANAGER::openFile(Table& t, int access, QString& failureText)
{
    failureText.clear();
    if (m_upgrade)
        return m_upgrade->open(t, access, &failureText);
    return t.open(access);
}

int FILEMANAGER::repairKeys(Table& t, int access)
{
    int rc = t.open(access);
    if (rc != Ok && rc != AlreadyOpen)
        return rc;
    rc = t.rebuildKeys();
    t.close();
    return rc;
}

Level FILEMANAGER::reallyOpen(ThreadState& s)
{
    Table& t = *s.table;
    int access = m_openMode;
    int rc = Ok;
    QString why;
    auto fail = [&](quint16 id) {
        return raiseStore(id, rc, why.isEmpty() ? t.errorText() : why, why.isEmpty() ? t.engineCode() : 0);
    };
    bool recovered = false;
    for (int round = 0; round < 2; ++round) {
        rc = openFile(t, access, why);
        if (rc == AccessDenied && !recovered) {
            // Perhaps a lock left behind by a station that stopped: let the store clear it.
            recovered = true;
            t.send(QStringLiteral("Recover=%1").arg(m_lockRecover));
            rc = openFile(t, access, why);
        }
        if (rc == Ok || rc == AlreadyOpen) {
            s.opened = true;
            s.access = access;
            return Level::Benign;
        }
        switch (rc) {
        case NoFile:
        case NoPath:
            if (!m_create)
                return fail(msg::OpenError);
            rc = t.create();
            // AccessDenied: another station created it first.
            if (rc != Ok && rc != AccessDenied) {
                why.clear();
                return fail(msg::CreateError);
            }
            continue;
        case AccessDenied:
            if (access & AccessReadWrite) {
                access &= ~AccessReadWrite;
                fail(msg::AccessDenied);
                continue;
            }
            return fail(msg::OpenError);
        case BadKey: {
            fail(msg::InvalidKey);
            if (!s.allowRepairs)
                return Level::Notify;
            t.close();
            rc = repairKeys(t, access);
            if (rc != Ok) {
                why.clear();
                return fail(msg::KeyRebuildError);
            }
            continue;
        }
        default:
            return fail(msg::OpenError);
        }
    }
    return fail(msg::OpenError);
}

Level FILEMANAGER::open(bool allowRepairs)
{
    ThreadState& s = state();
    ++s.used;
    s.allowRepairs = allowRepairs;
    if (s.opened || m_lazyOpen)
        return Level::Benign;
    const Level level = reallyOpen(s);
    if (level != Level::Benign)
        --s.used;
    return level;
}

Level FILEMANAGER::close()
{
    ThreadState* s = existingState();
    if (!s || s->used == 0)
        return Level::Benign;
    if (--s->used > 0)
        return Level::Benign;
    // A record numbered for an insert that never came would stay behind as an empty record.
    if (s->autoIncDone && s->opened)
        cancelAutoInc();
    if (s->scan)
        s->scan->close();
    s->table->close();
    s->opened = false;
    s->autoIncDone = false;
    s->buffers.clear();
    return Level::Benign;
}

Level FILEMANAGER::use()
{
    ThreadState& s = state();
    if (s.used == 0) {
        ErrorManager& em = errors();
        em.setFile(m_def.name);
        s.lastError = msg::UsedBeforeOpen;
        const Level level = em.raise(msg::UsedBeforeOpen);
        return level == Level::Benign ? Level::Fatal : level;
    }
    if (s.opened)
        return Level::Benign;
    return reallyOpen(s);
}

Table* FILEMANAGER::scanHandle()
{
    ThreadState& s = state();
    if (!s.opened)
        return nullptr;
    if (!s.scan)
        s.scan = std::make_unique<Table>(m_def);
    if (!s.scan->isOpen() && s.scan->open(s.access) != Ok)
        return nullptr;
    return s.scan.get();
}

Table& FILEMANAGER::scanAttempt()
{
    ThreadState& s = state();
    return s.scan ? *s.scan : *s.table;
}

// ---- reading --------------------------------------------------------------------------------

Level FILEMANAGER::fetch(int key)
{
    if (const Level l = use(); l != Level::Benign)
        return l;
    return table().fetch(key) == Ok ? Level::Benign : Level::Notify;
}

Level FILEMANAGER::reget()
{
    if (const Level l = use(); l != Level::Benign)
        return l;
    return table().reget() == Ok ? Level::Benign : Level::Notify;
}

Level FILEMANAGER::setOrder(int key)
{
    if (const Level l = use(); l != Level::Benign)
        return l;
    return table().setOrder(key) == Ok ? Level::Benign : raiseFromTable(msg::RetrievalError);
}

Level FILEMANAGER::setOrderFrom(int key)
{
    if (const Level l = use(); l != Level::Benign)
        return l;
    return table().setOrderFrom(key) == Ok ? Level::Benign : raiseFromTable(msg::RetrievalError);
}

Level FILEMANAGER::next()
{
    if (const Level l = use(); l != Level::Benign)
        return l;
    const int rc = table().next();
    if (rc == Ok)
        return Level::Benign;
    if (rc == NoRecord)
        return Level::Notify;
    raiseFromTable(msg::RetrievalError);
    return Level::Notify;
}

Level FILEMANAGER::previous()
{
    if (const Level l = use(); l != Level::Benign)
        return l;
    const int rc = table().previous();
    if (rc == Ok)
        return Level::Benign;
    if (rc == NoRecord)
        return Level::Notify;
    raiseFromTable(msg::RetrievalError);
    return Level::Notify;
}

// ---- auto-numbering -----------------------------------------------------------------------

// Puts the highest number among the records sharing the earlier key components, plus 1, into
// the buffer. Reads through the thread's own handle, which the add that follows moves anyway.
int FILEMANAGER::takeNumber(Table& t)
{
    const KeyDef& key = m_def.keys[m_autoKey];
    const size_t last = key.parts.size() - 1;
    const int field = key.parts[last].field;
    Record wanted = t.rec();
    // The highest number is last in key order for an ascending component, first otherwise.
    const bool ascending = !key.parts[last].descending;
    setKeyEdge(t.rec(), key, last, !ascending);
    int rc = t.setOrderFrom(m_autoKey);
    if (rc == Ok)
        rc = ascending ? t.previous() : t.next();
    qint64 number = 1;
    if (rc == Ok) {
        bool samePrefix = true;
        for (size_t i = 0; i < last && samePrefix; ++i)
            samePrefix = compareKeyPart(t.rec(), wanted, key, i) == 0;
        if (samePrefix)
            number = t.rec().num(field) + 1;
    } else if (rc != NoRecord) {
        t.rec().swapValues(wanted);
        return rc;
    }
    t.rec().swapValues(wanted);
    t.rec().setNum(field, number);
    return Ok;
}

FILEMANAGER::Numbered FILEMANAGER::numberAndAdd(bool ask)
{
    Table& t = table();
    for (int attempts = 0;;) {
        Numbered out;
        {
            // The highest number is read and the next one added under the file's write lock,
            // so no other station can take it in between (they queue for the lock instead).
            // Inside a caller's transaction the number is taken as part of it. Should the
            // lock not come, the add below fails with the engine's reason.
            store::Transaction taking({&t}, kNumberingSeconds, store::Transaction::IfRunning::Join);
            out.code = takeNumber(t);
            if (out.code == Ok)
                out.code = t.add();
            if (out.code == Ok && taking.ok()) {
                if (const store::Status committed = taking.commit(); !committed.ok())
                    out.code = committed.code;
            }
        }
        if (out.code != DuplicateKey)
            return out;
        // Another station took the number between reading and adding: read again.
        if (++attempts < kNumberingAttempts)
            continue;
        if (!ask)
            return out;
        out.level = raiseStore(msg::AutoNumberFailed, t.error(), t.errorText(), t.engineCode(), m_autoKey);
        if (out.level != Level::Benign)
            return out;
        attempts = 0;
    }
}

// The record the numbering added becomes the completed one.
int FILEMANAGER::rewriteNumbered(ThreadState& s)
{
    Table& t = *s.table;
    if (t.position() != s.autoIncPosition) {
        Record completed = t.rec();
        if (const int rc = t.restore(s.autoIncPosition); rc != Ok)
            return rc;
        t.rec().swapValues(completed);
    }
    return t.put();
}

void FILEMANAGER::forgetNumber(ThreadState& s)
{
    if (s.autoIncDone)
        s.table->release();
    s.autoIncDone = false;
    s.autoIncPosition = 0;
}

// ---- changes ------------------------------------------------------------------------------

Level FILEMANAGER::validateRecord() { return Level::Benign; }

Level FILEMANAGER::prime(bool keepBuffer)
{
    if (const Level l = use(); l != Level::Benign)
        return l;
    ThreadState& s = state();
    if (s.autoIncDone)
        cancelAutoInc();
    Table& t = *s.table;
    if (!keepBuffer)
        t.rec().clear();
    if (m_primer)
        m_primer(t.rec());
    if (!hasAutoInc())
        return Level::Benign;
    const Numbered n = numberAndAdd(true);
    if (n.level != Level::Benign)
        return n.level;
    if (n.code != Ok) {
        raiseFromTable(msg::InsertError);
        return Level::Notify;
    }
    s.autoIncDone = true;
    s.autoIncPosition = t.position();
    // The number is taken by a blank record until the insert completes it. Held, it is known to
    // every other station and thread as a record being filled in here, so bulk work leaves it
    // alone and no one else can change or delete it meanwhile. A failed hold costs only that
    // protection; the hold goes with the station should it die before the insert.
    t.hold();
    return Level::Benign;
}

int FILEMANAGER::tryInsert()
{
    if (use() != Level::Benign)
        return table().error() ? table().error() : NotOpen;
    ThreadState& s = state();
    int rc;
    if (s.autoIncDone)
        rc = rewriteNumbered(s);
    else if (hasAutoInc())
        rc = numberAndAdd(false).code;
    else
        rc = s.table->add();
    if (rc == Ok)
        forgetNumber(s);
    return rc;
}

Level FILEMANAGER::insert()
{
    if (const Level l = use(); l != Level::Benign)
        return l;
    if (const Level l = validateRecord(); l != Level::Benign)
        return l;
    ThreadState& s = state();
    Table& t = *s.table;
    int rc;
    if (s.autoIncDone) {
        rc = rewriteNumbered(s);
    } else if (hasAutoInc()) {
        const Numbered n = numberAndAdd(true);
        if (n.level != Level::Benign)
            return n.level;
        rc = n.code;
    } else {
        rc = t.add();
    }
    if (rc == Ok) {
        forgetNumber(s);
        return Level::Benign;
    }
    raiseFromTable(rc == DuplicateKey ? msg::DuplicateKey : msg::InsertError);
    return Level::Notify;
}

int FILEMANAGER::tryUpdate()
{
    if (use() != Level::Benign)
        return table().error() ? table().error() : NotOpen;
    return table().put();
}

Level FILEMANAGER::reportUpdateFailure(int code, const QString& text, int engine, bool redisplay)
{
    Table& t = table();
    if (code == RecordChanged) {
        raiseStore(redisplay ? msg::RecordChangedRedisplay : msg::RecordChanged, code, text, engine);
        // Watch the record as it is now; the other station's values stay in the buffer only
        // when the form is going to show them.
        if (redisplay) {
            t.reget();
        } else {
            Record mine = t.rec();
            if (t.reget() == Ok)
                t.rec().swapValues(mine);
        }
        return Level::Notify;
    }
    raiseStore(msg::UpdateError, code, text, engine);
    return Level::Notify;
}

Level FILEMANAGER::update(bool redisplay)
{
    if (const Level l = use(); l != Level::Benign)
        return l;
    if (const Level l = validateRecord(); l != Level::Benign)
        return l;
    Table& t = table();
    const int rc = t.put();
    if (rc == Ok)
        return Level::Benign;
    return reportUpdateFailure(rc, t.errorText(), t.engineCode(), redisplay);
}

int FILEMANAGER::tryDelete()
{
    if (use() != Level::Benign)
        return table().error() ? table().error() : NotOpen;
    ThreadState& s = state();
    const qint64 position = s.table->position();
    const int rc = s.table->erase();
    if (rc == Ok && s.autoIncDone && position == s.autoIncPosition)
        forgetNumber(s);
    return rc;
}

Level FILEMANAGER::deleteRecord(bool ask)
{
    if (const Level l = use(); l != Level::Benign)
        return l;
    if (ask) {
        errors().setFile(m_def.name);
        if (errors().raise(msg::ConfirmDelete) != Level::Benign)
            return Level::Cancel;
    }
    const int rc = tryDelete();
    if (rc == Ok)
        return Level::Benign;
    if (rc == RecordChanged)
        return reportUpdateFailure(rc, table().errorText(), table().engineCode(), false);
    raiseFromTable(msg::DeleteError);
    return Level::Notify;
}

Level FILEMANAGER::cancelAutoInc()
{
    ThreadState* s = existingState();
    if (!s || !s->autoIncDone)
        return Level::Benign;
    Table& t = *s->table;
    Record kept = t.rec();
    int rc = t.restore(s->autoIncPosition);
    if (rc == Ok)
        rc = t.erase();
    t.rec().swapValues(kept);
    forgetNumber(*s);
    if (rc != Ok && rc != NoRecord) {
        raiseFromTable(msg::DeleteError);
        return Level::Notify;
    }
    return Level::Benign;
}

// ---- saved buffers ----------------------------------------------------------------------

int FILEMANAGER::saveBuffer()
{
    ThreadState& s = state();
    const int id = s.nextBuffer++;
    s.buffers.emplace_back(id, s.table->rec());
    return id;
}

void FILEMANAGER::restoreBuffer(int id, bool apply)
{
    ThreadState& s = state();
    for (size_t i = 0; i < s.buffers.size(); ++i) {
        if (s.buffers[i].first != id)
            continue;
        if (apply)
            s.table->rec().swapValues(s.buffers[i].second);
        s.buffers.erase(s.buffers.begin() + qsizetype(i), s.buffers.end());
        return;
    }
}

}  // namespace hal::data
