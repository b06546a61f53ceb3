/*
 * Keeps the message table, a set of display settings and a history, all under m_mutex, and each
 * thread's own context (field, file, key, error codes and procedure stack). raise() composes a
 * message by filling placeholders in the entry's title and text from the calling thread's context,
 * then remembers its id for %Previous. show() records the message in the history, may log it, and
 * asks the user on the GUI thread, or answers alone when silent. Fatal levels end the program
 * through a replaceable terminate handler. The answer comes back as a Level.
 */
#include "errors/ErrorManager.h"

#include "errors/ErrorsHistoryWindow.h"
#include "errors/StandardMessages.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <unordered_map>

namespace hal {
namespace {

std::mutex& terminateMutex()
{
    static std::mutex mutex;
    return mutex;
}

// QCoreApplication::exit only asks the event loop to return, while std::exit ends the process at
// once, even with no loop running.
void defaultTerminate(int exitCode)
{
    QCoreApplication::exit(exitCode);
    std::exit(exitCode);
}

TerminateHandler& terminateHandler()
{
    static TerminateHandler handler = defaultTerminate;
    return handler;
}

// Runs `work` on the GUI thread and waits for it: message boxes and windows may only live
// there. Without an application object (tools, early start-up) the calling thread does it.
template <typename Work>
int onGuiThread(Work&& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The lambda captures by reference; this works because BlockingQueuedConnection keeps the
    // caller waiting until it has run.
    if (!app || QThread::currentThread() == app->thread())
        return work();
    int result = 0;
    QMetaObject::invokeMethod(app, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

bool isQuestion(quint8 level)
{
    // User and Cancel are the levels shown as Yes/No questions.
    return level == levelCode(Level::User) || level == levelCode(Level::Cancel);
}

// Placeholders in the order they are tried: where one name starts with another, the longer
// is listed first.
enum class Placeholder {
    FileErrorCode,
    FileError,
    File,
    Key,
    ErrorCode,
    ErrorText,
    Error,
    Message,
    Field,
    Procedure,
    Category,
    Previous
};

// The first name that matches wins. If "%File" came before "%FileError", it would consume the
// start of "%FileError" and leave "Error" in the text.
const struct {
    Placeholder which;
    QLatin1StringView name;
} kPlaceholders[] = {
    {Placeholder::FileErrorCode, QLatin1StringView("%FileErrorCode")},
    {Placeholder::FileError, QLatin1StringView("%FileError")},
    {Placeholder::File, QLatin1StringView("%File")},
    {Placeholder::Key, QLatin1StringView("%Key")},
    {Placeholder::ErrorCode, QLatin1StringView("%ErrorCode")},
    {Placeholder::ErrorText, QLatin1StringView("%ErrorText")},
    {Placeholder::Error, QLatin1StringView("%Error")},
    {Placeholder::Message, QLatin1StringView("%Message")},
    {Placeholder::Field, QLatin1StringView("%Field")},
    {Placeholder::Procedure, QLatin1StringView("%Procedure")},
    {Placeholder::Category, QLatin1StringView("%Category")},
    {Placeholder::Previous, QLatin1StringView("%Previous")},
};

QString timeOfDayLong(const QLocale& locale, const QTime& time)
{
    // The long form of a time of day, without the time zone that Qt's long format appends.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Removes each run of 't' (the zone) with the spaces before it. For example, "h:mm:ss AP t"
    // becomes "h:mm:ss AP".
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    format.remove(zone);
    return locale.toString(time, format.trimmed());
}

// Atomic, so managers made on different threads still get distinct serials; it starts at 1.
std::atomic<quint64> g_nextSerial{1};

}  // namespace

TerminateHandler setTerminateHandler(TerminateHandler handler)
{
    std::lock_guard lock(terminateMutex());
    TerminateHandler previous = std::move(terminateHandler());
    // An empty handler puts the default back; the caller gets the old handler to restore later.
    terminateHandler() = handler ? std::move(handler) : TerminateHandler(defaultTerminate);
    return previous;
}

void terminateProgram(int exitCode)
{
    TerminateHandler handler;
    {
        std::lock_guard lock(terminateMutex());
        handler = terminateHandler();
    }
    // Called after the lock is released, so a handler may itself call setTerminateHandler without
    // deadlock.
    handler(exitCode);
}

QString errorCodeText(int code)
{
    using namespace store;
    switch (code) {
    case Ok: return QStringLiteral("No Error");
    case NoFile: return QStringLiteral("File Not Found");
    case NoPath: return QStringLiteral("Path Not Found");
    case AccessDenied: return QStringLiteral("Access Denied");
    case RecordHeld: return QStringLiteral("Record Is Held By Another Station");
    case NoRecord: return QStringLiteral("Record Not Available");
    case NotFound: return QStringLiteral("Record Not Found");
    case NotOpen: return QStringLiteral("File Not Open");
    case DuplicateKey: return QStringLiteral("Creates Duplicate Key");
    case BadKey: return QStringLiteral("Key File Must Be Rebuilt");
    case BadLayout: return QStringLiteral("Stored Layout Does Not Match");
    case AlreadyOpen: return QStringLiteral("File Already Open");
    case Unsupported: return QStringLiteral("Operation Not Supported");
    case RecordChanged: return QStringLiteral("Record Changed By Another Station");
    case EngineError: return QStringLiteral("Record Store Engine Error");
    case StoreFailure: return QStringLiteral("Record Store Error");
    // Codes without a name are shown by number, as "Error 7" for code 7.
    default: return QStringLiteral("Error %1").arg(code);
    }
}

struct ErrorManager::ThreadState {
    ErrorContext context;
    std::vector<QString> procedures;
};

ErrorManager::ErrorManager() : ErrorManager(standardMessagesPacked()) {}

ErrorManager::ErrorManager(const QByteArray& packedTable) : m_serial(g_nextSerial++)
{
    // The result of loadTable is ignored here; a table that fails to unpack leaves the manager
    // with its default, empty table.
    loadTable(packedTable);
}

ErrorManager::~ErrorManager() = default;

ErrorManager::ThreadState& ErrorManager::state() const
{
    // Keyed by serial rather than address: a manager made later at the same address must not
    // inherit a destroyed one's context.
    thread_local std::unordered_map<quint64, ThreadState> states;
    // The first use on a thread creates an empty state for this manager.
    return states[m_serial];
}

// ---- context -------------------------------------------------------------------------------

void ErrorManager::setField(const QString& field) { state().context.field = field; }
void ErrorManager::setFile(const QString& file) { state().context.file = file; }
void ErrorManager::setKey(const QString& key) { state().context.key = key; }
void ErrorManager::setMessage(const QString& message) { state().context.message = message; }

void ErrorManager::setError(int code, const QString& text)
{
    state().context.errorCode = code;
    state().context.errorText = text;
}

void ErrorManager::setFileError(int code, const QString& text)
{
    state().context.fileErrorCode = code;
    state().context.fileErrorText = text;
}

void ErrorManager::saveStoreError(int code, const QString& storeText, int engineCode)
{
    setError(code, errorCodeText(code));
    // The store text always goes to the file error. Its code is the engine's when nonzero, else
    // the store code: EngineError with engine code 1205 gives errorCode EngineError and
    // fileErrorCode 1205.
    setFileError(engineCode != 0 ? engineCode : code, storeText);
}

ErrorContext ErrorManager::context() const { return state().context; }

// This also forgets previousId, so %Previous is empty until the next raise.
void ErrorManager::clearContext() { state().context = ErrorContext(); }

void ErrorManager::pushProcedure(const QString& name) { state().procedures.push_back(name); }

void ErrorManager::popProcedure()
{
    auto& procedures = state().procedures;
    // An unbalanced pop on an empty stack is ignored.
    if (!procedures.empty())
        procedures.pop_back();
}

QString ErrorManager::procedure() const
{
    const auto& procedures = state().procedures;
    return procedures.empty() ? QString() : procedures.back();
}

// ---- table and settings --------------------------------------------------------------------

bool ErrorManager::loadTable(const QByteArray& packed)
{
    std::optional<MessageTable> table = MessageTable::fromPacked(packed);
    if (!table)
        return false;
    std::lock_guard lock(m_mutex);
    // The default category is carried into the new table, so reloading keeps what
    // setDefaultCategory set.
    table->setDefaultCategory(m_table.defaultCategory());
    m_table = std::move(*table);
    return true;
}

bool ErrorManager::addMessage(const MessageEntry& entry)
{
    std::lock_guard lock(m_mutex);
    return m_table.add(entry);
}

bool ErrorManager::changeMessage(quint16 id, quint8 level, const QString& text, const QString& category)
{
    std::lock_guard lock(m_mutex);
    return m_table.change(id, level, text, category);
}

bool ErrorManager::removeMessage(quint16 id)
{
    std::lock_guard lock(m_mutex);
    return m_table.remove(id);
}

std::optional<MessageEntry> ErrorManager::messageEntry(quint16 id) const
{
    std::lock_guard lock(m_mutex);
    return m_table.find(id);
}

std::vector<MessageEntry> ErrorManager::messageEntries() const
{
    std::lock_guard lock(m_mutex);
    return m_table.entries();
}

void ErrorManager::setDefaultCategory(const QString& category)
{
    std::lock_guard lock(m_mutex);
    m_table.setDefaultCategory(category);
}

QString ErrorManager::defaultCategory() const
{
    std::lock_guard lock(m_mutex);
    return m_table.defaultCategory();
}

// Each generated getter and setter takes m_mutex, so settings can be read and changed from any
// thread.
#define HAL_SETTING(Type, setter, getter, member)                                                  \
    void ErrorManager::setter(Type value)                                                          \
    {                                                                                              \
        std::lock_guard lock(m_mutex);                                                             \
        member = value;                                                                            \
    }                                                                                              \
    Type ErrorManager::getter() const                                                              \
    {                                                                                              \
        std::lock_guard lock(m_mutex);                                                             \
        return member;                                                                             \
    }

HAL_SETTING(bool, setLogging, logging, m_logging)
HAL_SETTING(bool, setSilent, silent, m_silent)
HAL_SETTING(int, setHistoryThreshold, historyThreshold, m_historyThreshold)
HAL_SETTING(int, setHistoryViewLevel, historyViewLevel, m_historyViewLevel)
HAL_SETTING(bool, setResetOnView, resetOnView, m_resetOnView)
#undef HAL_SETTING

void ErrorManager::setLogFile(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_logFile = path;
}

QString ErrorManager::logFile() const
{
    std::lock_guard lock(m_mutex);
    return m_logFile;
}

std::vector<HistoryEntry> ErrorManager::history() const
{
    std::lock_guard lock(m_mutex);
    return {m_history.begin(), m_history.end()};
}

void ErrorManager::clearHistory()
{
    std::lock_guard lock(m_mutex);
    m_history.clear();
}

// ---- composing -----------------------------------------------------------------------------

QString ErrorManager::fill(const QString& text, const MessageEntry& entry, const ThreadState& st,
                           const QString& previousText) const
{
    // One pass over the text: a value put in is never searched for placeholders again, so a
    // file name or store text holding "%Key" stays as it is.
    const ErrorContext& c = st.context;
    // Store and engine failures have only a generic errorText, so %ErrorText uses the store's text
    // and engine code for them, as in "lock wait (1205)".
    auto value = [&](Placeholder which) -> QString {
        switch (which) {
        case Placeholder::FileErrorCode: return QString::number(c.fileErrorCode);
        case Placeholder::FileError: return c.fileErrorText;
        case Placeholder::File: return c.file;
        case Placeholder::Key: return c.key;
        case Placeholder::ErrorCode: return QString::number(c.errorCode);
        case Placeholder::ErrorText:
            if (c.errorCode == store::EngineError || c.errorCode == store::StoreFailure)
                return QStringLiteral("%1 (%2)").arg(c.fileErrorText).arg(c.fileErrorCode);
            return QStringLiteral("%1 (%2)").arg(c.errorText).arg(c.errorCode);
        case Placeholder::Error: return c.errorText;
        case Placeholder::Message: return c.message;
        case Placeholder::Field: return c.field;
        case Placeholder::Procedure: return st.procedures.empty() ? QString() : st.procedures.back();
        case Placeholder::Category: return entry.category;
        case Placeholder::Previous: return previousText;
        }
        return {};
    };

    QString out;
    out.reserve(text.size() + 32);
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text[i] == QLatin1Char('%')) {
            const QStringView rest = QStringView(text).mid(i);
            for (const auto& placeholder : kPlaceholders) {
                if (rest.startsWith(placeholder.name)) {
                    out += value(placeholder.which);
                    i += placeholder.name.size();
                    replaced = true;
                    break;
                }
            }
        }
        // A '%' that starts no known placeholder is copied as it is.
        if (!replaced)
            out += text[i++];
    }
    return out;
}

ComposedMessage ErrorManager::composeFor(quint16 id, const ThreadState& st) const
{
    std::optional<MessageEntry> entry;
    QString previousText;
    bool known = true;
    {
        std::lock_guard lock(m_mutex);
        entry = m_table.find(id);
        // %Previous takes the previous message's raw text, with its own placeholders left
        // unfilled.
        if (st.context.previousId != 0) {
            if (auto previous = m_table.find(st.context.previousId))
                previousText = previous->text;
        }
        if (!entry) {
            known = false;
            // An id missing from the table is a fault in the program, but not one worth ending
            // it for: say which id it was and carry on.
            entry = MessageEntry{id, static_cast<quint8>(levelCode(Level::Notify)),
                                 QStringLiteral("Unknown Message"),
                                 QStringLiteral("Message %1 is not in the message table.").arg(id),
                                 m_table.defaultCategory()};
        }
    }
    // Filling happens after the lock is released; everything it reads is the copied entry, the
    // thread's own state or the local previousText.
    ComposedMessage out;
    out.id = id;
    out.level = entry->level;
    out.category = entry->category;
    out.known = known;
    out.title = fill(entry->title, *entry, st, previousText);
    out.text = fill(entry->text, *entry, st, previousText);
    return out;
}

ComposedMessage ErrorManager::compose(quint16 id) const { return composeFor(id, state()); }

// ---- showing -------------------------------------------------------------------------------

Message ErrorManager::presentation(quint8 level, const QString& title, const QString& text)
{
    Message m;
    m.title = title;
    if (isQuestion(level)) {
        m.text = expandLineBreaks(text);
        m.icon = MessageIcon::Warning;
        m.buttons = ButtonYes | ButtonNo;
        m.defaultButton = ButtonYes;
    } else if (level == levelCode(Level::Notify)) {
        m.text = expandLineBreaks(text);
        m.icon = MessageIcon::Information;
        m.buttons = ButtonOk;
        m.defaultButton = ButtonOk;
    } else {
        // Every level other than a question or Notify ends the program, so the box says so.
        m.text = expandLineBreaks(text + QStringLiteral("  Press OK to end this application"));
        m.icon = MessageIcon::Information;
        m.buttons = ButtonOk;
        m.defaultButton = ButtonOk;
    }
    return m;
}

bool ErrorManager::endsProgram(quint8 level)
{
    return level != levelCode(Level::Benign) && !isQuestion(level) && level != levelCode(Level::Notify);
}

Level ErrorManager::levelForAnswer(quint8 level, int button)
{
    if (level == levelCode(Level::Benign))
        return Level::Benign;
    // Any answer other than Yes, including a box closed without a choice, counts as Cancel.
    if (isQuestion(level))
        return button == ButtonYes ? Level::Benign : Level::Cancel;
    if (level == levelCode(Level::Notify))
        return Level::Notify;
    return Level::Fatal;
}

void ErrorManager::appendToLog(const QString& text) const
{
    const QString path = logFile();
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    // Each line is the short date, '@', the long time without zone, " --> " and the text.
    const QString line = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char('@')
                         + timeOfDayLong(locale, now.time()) + QStringLiteral(" --> ") + text
                         + QLatin1Char('\n');
    // One unbuffered write per line keeps lines whole when several threads or stations log
    // to the same file. A log that cannot be written is given up without a word: the message
    // itself still matters more.
    std::lock_guard lock(m_logMutex);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    file.write(line.toUtf8());
    file.close();
}

Level ErrorManager::show(const ComposedMessage& message)
{
    // Benign messages are neither recorded, logged nor shown.
    if (message.level == levelCode(Level::Benign))
        return Level::Benign;

    bool logging = false;
    bool silent = false;
    bool useWindow = false;
    bool resetAfterView = false;
    std::vector<HistoryEntry> shownHistory;
    {
        std::lock_guard lock(m_mutex);
        logging = m_logging;
        silent = m_silent;
        // A threshold of 0 keeps no history, and a negative one keeps all of it. With a positive
        // one, the oldest entries go first so the size never passes it; at threshold 3 with 3
        // entries, one is dropped before the new one is added.
        if (m_historyThreshold != 0) {
            if (m_historyThreshold > 0) {
                while (!m_history.empty() && m_history.size() >= std::size_t(m_historyThreshold))
                    m_history.pop_front();
            }
            m_history.push_back({message.text, message.category, message.id});
            if (!silent && message.level == m_historyViewLevel) {
                useWindow = true;
                resetAfterView = m_resetOnView;
                // The snapshot is taken under the lock, so the window can be shown without holding
                // it.
                shownHistory.assign(m_history.begin(), m_history.end());
            }
        }
    }
    if (logging)
        appendToLog(message.text);

    const quint8 level = message.level;
    if (silent) {
        // Nobody can be asked: a question counts as declined, a fatal error still ends the program.
        if (endsProgram(level)) {
            terminateProgram(kFatalExitCode);
            // Reached only when the handler returns, as a replaced one may.
            return Level::Fatal;
        }
        return isQuestion(level) ? Level::Cancel : Level::Notify;
    }

    const Message box = presentation(level, message.title, message.text);
    const int answer = onGuiThread([&]() -> int {
        int chosen = 0;
        if (useWindow) {
            ErrorsHistoryWindow window(shownHistory, box.buttons, QApplication::activeWindow());
            chosen = presenter().exec(window);
        } else {
            chosen = presenter().message(box);
        }
        // Ends the program after the user has closed the box, so a fatal message is always seen
        // first.
        if (endsProgram(level))
            terminateProgram(kFatalExitCode);
        return chosen;
    });
    if (useWindow && resetAfterView)
        clearHistory();
    return levelForAnswer(level, answer);
}

Level ErrorManager::raise(quint16 id)
{
    ThreadState& st = state();
    const ComposedMessage message = composeFor(id, st);
    // Composed before previousId changes, so %Previous in this message names the one before; the
    // next message will see this one.
    st.context.previousId = id;
    return show(message);
}

Level ErrorManager::raiseWithFile(quint16 id, const QString& file)
{
    // The file stays in this thread's context for later messages too.
    setFile(file);
    return raise(id);
}

Level ErrorManager::raiseWithMessage(quint16 id, const QString& message)
{
    setMessage(message);
    return raise(id);
}

ErrorManager& errorManager()
{
    // Built on first use with the standard message table.
    static ErrorManager manager;
    return manager;
}

ProcedureScope::ProcedureScope(const QString& name, ErrorManager& manager) : m_manager(manager)
{
    // Pushed here and popped in the destructor, so %Procedure names the innermost live scope, even
    // when it is left by an exception.
    m_manager.pushProcedure(name);
}

ProcedureScope::~ProcedureScope() { m_manager.popProcedure(); }

}  // namespace hal
