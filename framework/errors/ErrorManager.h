#pragma once
// The error manager: every failure the framework detects is raised here by a message id. The
// manager looks the id up in its message table, fills the placeholders from the raising
// thread's error context, logs and records the message as configured, shows it through the
// presenter as its level demands and returns a level code.
//
// The table, the history and the settings are shared by all threads and guarded by one mutex.
// The error context and the procedure-name stack belong to each thread. Messages raised on a
// worker thread are shown on the GUI thread, which must keep its event loop running meanwhile.
#include "errors/Level.h"
#include "errors/MessageTable.h"
#include "errors/Presenter.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace hal {

// What the raising thread knows about the failure at hand.
struct ErrorContext {
    QString field;
    QString file;  // table name
    QString key;
    QString message;
    int errorCode = 0;  // the runtime code of the failed operation (a store::StoreError)
    QString errorText;
    int fileErrorCode = 0;  // the record store's own code and text behind codes 90 and 100
    QString fileErrorText;
    quint16 previousId = 0;  // the message raised before on this thread
};

// A message as it would be shown: placeholders filled, "|" still in place.
struct ComposedMessage {
    quint16 id = 0;
    quint8 level = 0;
    QString title;
    QString text;
    QString category;
    bool known = true;  // false: the id is not in the table
};

struct HistoryEntry {
    QString text;
    QString category;
    quint16 id = 0;
};

// Ends the program after a fatal message. The default leaves the event loop and exits the
// process; tests install their own to observe the end without losing the test process.
// Returns the handler that was in force; nullptr restores the default.
using TerminateHandler = std::function<void(int exitCode)>;
TerminateHandler setTerminateHandler(TerminateHandler handler);
void terminateProgram(int exitCode);

// Exit code of a program ended by a fatal message.
inline constexpr int kFatalExitCode = 3;

// The wording of a record-store error code, as %Error and %ErrorText show it.
QString errorCodeText(int code);

class ErrorManager {
public:
    // Loads the standard message table.
    ErrorManager();
    // Loads `packedTable`; a malformed one leaves the table empty.
    explicit ErrorManager(const QByteArray& packedTable);
    ~ErrorManager();
    ErrorManager(const ErrorManager&) = delete;
    ErrorManager& operator=(const ErrorManager&) = delete;

    // Shows message `id` with the current context and returns its level code: Benign for
    // nothing shown or Yes, Cancel for No, Notify for a reported failure. A fatal message ends
    // the program; should the terminate handler return, Fatal is returned.
    Level raise(quint16 id);
    Level raiseWithFile(quint16 id, const QString& file);
    Level raiseWithMessage(quint16 id, const QString& message);
    // The message `id` with this thread's context filled in, without showing anything.
    ComposedMessage compose(quint16 id) const;

    // This thread's error context.
    void setField(const QString& field);
    void setFile(const QString& file);
    void setKey(const QString& key);
    void setMessage(const QString& message);
    void setError(int code, const QString& text);
    void setFileError(int code, const QString& text);
    // Saves a record-store failure at the moment it happens, so that later calls cannot
    // overwrite it: `code` with its standard wording as the runtime error, and the store's own
    // text with `engineCode` (or `code` when there is none) as the record-store error.
    void saveStoreError(int code, const QString& storeText, int engineCode = 0);
    ErrorContext context() const;
    void clearContext();

    // This thread's procedure names: a window pushes its name when it opens and pops it when
    // it closes. %Procedure is the latest one, empty when there is none.
    void pushProcedure(const QString& name);
    void popProcedure();
    QString procedure() const;

    // The message table.
    bool loadTable(const QByteArray& packed);  // replaces the table; false (and unchanged) if malformed
    bool addMessage(const MessageEntry& entry);
    bool changeMessage(quint16 id, quint8 level, const QString& text, const QString& category = {});
    bool removeMessage(quint16 id);
    std::optional<MessageEntry> messageEntry(quint16 id) const;
    std::vector<MessageEntry> messageEntries() const;
    void setDefaultCategory(const QString& category);
    QString defaultCategory() const;

    // Behaviour. The defaults are those the diary runs with: no log, not silent, no history,
    // history view level 3, no reset on view.
    void setLogging(bool on);
    bool logging() const;
    void setLogFile(const QString& path);  // "KVTError.Log" in the current folder by default
    QString logFile() const;
    void setSilent(bool on);
    bool silent() const;
    // 0: no history; > 0: keep fewer than this many entries before adding one; < 0: unlimited.
    void setHistoryThreshold(int threshold);
    int historyThreshold() const;
    void setHistoryViewLevel(int level);
    int historyViewLevel() const;
    void setResetOnView(bool on);
    bool resetOnView() const;
    std::vector<HistoryEntry> history() const;
    void clearHistory();

    // How a message of `level` is presented (icon, buttons, the fatal ending added to the text)
    // and what a button chosen on it returns.
    static Message presentation(quint8 level, const QString& title, const QString& text);
    static Level levelForAnswer(quint8 level, int button);
    static bool endsProgram(quint8 level);

private:
    struct ThreadState;
    ThreadState& state() const;
    QString fill(const QString& text, const MessageEntry& entry, const ThreadState& state,
                 const QString& previousText) const;
    ComposedMessage composeFor(quint16 id, const ThreadState& state) const;
    Level show(const ComposedMessage& message);
    void appendToLog(const QString& text) const;

    const quint64 m_serial;  // tells this manager's per-thread state from another's
    mutable std::mutex m_mutex;
    MessageTable m_table;
    std::deque<HistoryEntry> m_history;
    bool m_logging = false;
    QString m_logFile = QStringLiteral("KVTError.Log");
    bool m_silent = false;
    int m_historyThreshold = 0;
    int m_historyViewLevel = 3;
    bool m_resetOnView = false;
    mutable std::mutex m_logMutex;
};

// The program's error manager, created on first use and kept to the end of the process.
ErrorManager& errorManager();

// Pushes a procedure name for the lifetime of the scope.
class ProcedureScope {
public:
    explicit ProcedureScope(const QString& name, ErrorManager& manager = errorManager());
    ~ProcedureScope();
    ProcedureScope(const ProcedureScope&) = delete;
    ProcedureScope& operator=(const ProcedureScope&) = delete;

private:
    ErrorManager& m_manager;
};

}  // namespace hal
