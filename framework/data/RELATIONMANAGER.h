#pragma once
// The relation manager: one table seen with its relations. It opens the related tables
// together, and rewrites or deletes a record under the relation rules inside one transaction:
// cascade (children follow, recursively and children first), restrict (refused while
// children exist), clear (children's linking fields blanked).
//
// Relations are registered from both sides: a parent side carries the rules; a child side
// (no rules) only makes the parent open with the child.
#include "data/FILEMANAGER.h"
#include "store/Transaction.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace hal::data {

enum class RelationMode : int {
    None = 0,
    Clear = 1,
    Restrict = 2,
    Cascade = 3,
};

struct Relation {
    class RELATIONMANAGER* file = nullptr;  // FILE: the related table
    RelationMode updateMode = RelationMode::None;
    RelationMode deleteMode = RelationMode::None;
    int hisKey = -1;  // HISKEY: the related table's key that finds the linked records
    // FIELDS: (field of this table, field of the related table) pairs.
    std::vector<std::pair<int, int>> fields;
};

// A failure to report once a transaction has ended (so that no message waits for the user
// while other stations wait for our locks).
struct DeferredReport {
    FILEMANAGER* file = nullptr;
    quint16 id = 0;
    int code = 0;
    QString text;
    int engine = 0;
    int key = -1;
};

class RELATIONMANAGER {
public:
    explicit RELATIONMANAGER(FILEMANAGER& file);
    virtual ~RELATIONMANAGER();
    RELATIONMANAGER(const RELATIONMANAGER&) = delete;
    RELATIONMANAGER& operator=(const RELATIONMANAGER&) = delete;

    FILEMANAGER& file() const { return m_file; }
    const store::TableDef& def() const { return m_file.def(); }

    // ---- Set up once at start-up --------------------------------------------------------
    void addRelation(RELATIONMANAGER& related, RelationMode updateMode, RelationMode deleteMode, int hisKey,
                     std::vector<std::pair<int, int>> fields);
    const std::vector<Relation>& relations() const { return m_relations; }
    // USELOGOUT and LOGOUTTIMEOUT: changes are framed in a transaction begun within this
    // many seconds.
    void setUseLogout(bool on, int timeoutSeconds = 2);
    bool useLogout() const { return m_useLogout; }
    int logoutTimeout() const { return m_logoutTimeout; }

    // ---- This thread ----------------------------------------------------------------------
    // Opens (closes) this table and the related ones, following the relations with rules
    // into their own relations.
    Level open();
    Level close();

    // Rewrites the current record; where linking fields changed, the children found through
    // the related key with the values read follow the update rule. Message 24 when the
    // transaction cannot be begun; 34 (fields reset to the values read) when restricted.
    virtual Level update(bool redisplay = false);
    // Deletes the current record under the delete rules, children first. With `ask`, message
    // 11 first. Message 24 when the transaction cannot be begun, 33 when restricted, 36 to
    // try again when the delete itself fails.
    virtual Level deleteRecord(bool ask = false);
    // Deletes the current record under the delete rules as plain work of the transaction or
    // stream already running on this thread: no unit of its own and nothing reported, for bulk
    // work where a unit per record would cost more than the delete itself. False when anything
    // on the way failed, a failure `deleting` would report included; the caller's transaction
    // may then hold part of this delete, so the caller must undo its own work back to a point
    // before it (and may redo it with deleteRecord to have the failure reported).
    virtual bool deleteJoined();

protected:
    // Runs inside the delete's transaction for every record about to be deleted (the one asked
    // for, and each child a cascade deletes), before its own relation rules, on every attempt.
    // `rec` is the record as stored. Failures to show go to `deferred`; any there refuses the
    // delete, and they are reported when the transaction has ended.
    virtual void deleting(const store::Record& rec, std::vector<DeferredReport>& deferred);
    // Tables `deleting` writes to besides the related ones. The delete's transaction takes their
    // write locks when it begins: a lock asked for in the middle of a transaction is refused at
    // once when another station holds it, where one asked for at the begin is waited for.
    virtual void deleteWrites(std::vector<store::Table*>& tables);
    void report(const std::vector<DeferredReport>& deferred);

private:
    struct Failure {
        FILEMANAGER* file = nullptr;
        bool restricted = false;
        int code = 0;
        QString text;
        int engine = 0;
        int topRelation = -1;  // the relation of the record asked for that led to the failure
        void from(FILEMANAGER& f, const store::Table& t);
    };
    void visitRules(std::vector<RELATIONMANAGER*>& out, bool forDelete, bool onlyFrame);
    std::vector<RELATIONMANAGER*> reachable();
    bool followsUpdates() const;  // some relation carries an update rule
    Level openAll(std::vector<RELATIONMANAGER*>& opened);
    void closeAll(const std::vector<RELATIONMANAGER*>& opened);
    bool readStored(store::Record& into, Failure& f);
    bool findChildren(const Relation& r, const store::Record& parent, std::vector<qint64>& positions, Failure& f);
    bool cascadeUpdate(const store::Record& before, const store::Record& after, Failure& f, bool top);
    bool deleteChildren(const store::Record& parent, Failure& f, std::vector<DeferredReport>& deferred);
    // Begins the frame of an update or delete in `frame`; a failure is reported.
    Level beginFrame(bool forDelete, std::optional<store::Transaction>& frame);
    void rewatch();

    FILEMANAGER& m_file;
    std::vector<Relation> m_relations;
    bool m_useLogout = true;
    int m_logoutTimeout = 2;
};

}  // namespace hal::data
