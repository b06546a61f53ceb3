#pragma once
// What the main window's opening and closing do around the window itself: the login, the
// workstation identity, OPTIONS and the data version, the login and logout records, and the
// closing questions. The window calls these in order; tests call them without a window.
#include <QString>
#include <functional>

namespace hal::app {

class DiaryData;

// Machine settings of the main window.
inline constexpr const char* kOrigBrowseFormat = "OrigBrowseFormat";
inline constexpr const char* kUserBrowseFormat = "UserBrowseFormat";

// Data versions compare as text: "3.10" is not lower than "3.03.000000", a blank one is
// lower than any.
bool dataVersionLower(const QString& stored, const QString& than);

class DiarySession {
public:
    enum class Opened { Ready, LoginFailed, NoAccess, TablesFailed };

    explicit DiarySession(DiaryData& data);
    ~DiarySession();
    DiarySession(const DiarySession&) = delete;
    DiarySession& operator=(const DiarySession&) = delete;

    // Everything before the window is built: versions, "ProgramPath", the login (creating the
    // security tables on a first start), the super user, the window's access, the
    // workstation identity, the tables, OPTIONS, the data version, the login record and the
    // globals. Anything but Ready means the window must close at once.
    Opened open();

    bool loggedIn() const { return m_handle != 0; }
    bool tablesOpen() const { return m_tablesOpen; }
    int handle() const { return m_handle; }

    // Shutdown steps 1 and 2 (the caller saves its day note through `saveNote` between the
    // logout and the logout record); true when the window had been fully built and the
    // remaining steps are due.
    bool closeSession(const std::function<void()>& saveNote);

    // The remaining steps after the layouts are written: the backup question, the data
    // conversion question, and the start of a pending installer.
    static void closingQuestions();

    // The login record and the logout record of this workstation.
    void recordLogin();
    void recordLogout();

    // Reads OPTIONS into the globals (also after the options window).
    void copyOptionsToGlobals();

private:
    bool openTables();
    void closeTables();
    void prepareOptions();
    void bringDataVersion();

    DiaryData& m_data;
    int m_handle = 0;
    bool m_tablesOpen = false;
    int m_opened = 0;
    QString m_userName;  // taken before the logout  // how many of the window's tables are open
};

}  // namespace hal::app
