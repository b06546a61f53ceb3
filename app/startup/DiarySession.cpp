/*
 * Runs the main window's start and end around the security login. open() sets the version globals,
 * logs in, checks access and fixes the workstation id. It then opens the window's tables in a
 * fixed order, prepares OPTIONS, brings the data version forward and writes this station's login
 * record. closeSession() logs out first, keeps the user's name, lets the caller save its note,
 * writes the logout record and closes the tables in reverse order. m_opened counts how far
 * openTables got, so closeTables undoes exactly that many; closingQuestions() needs no session.
 */
#include "startup/DiarySession.h"

#include "data/DiaryData.h"
#include "errors/Presenter.h"
#include "errors/StandardMessages.h"
#include "platform/MachineSettings.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "qelvix.h"
#include "startup/CompanyName.h"
#include "startup/Globals.h"
#include "startup/SecuritySetup.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hal::app {

using platform::MachineSettings;

namespace {
// Column layouts written before this data version do not fit the current day list.
const QString kLayoutVersion = QStringLiteral("3.03.000000");

// The tables the main window keeps open while it runs.
const store::TableDef* const* windowTables()
{
    // The trailing nullptr ends the list for openTables' loop. closeTables indexes the list by
    // position, so its order is also the reverse of the closing order.
    static const store::TableDef* const tables[] = {
        &diaryTable(),      &aliasDiaryTable(),     &aliasDiary2Table(), &absenceTable(),
        &aliasAbsenceTable(), &dayNoteTable(),      &optionsTable(),     &activityTable(),
        nullptr};
    return tables;
}

int askYesNo(const QString& title, const QString& text, int defaultButton)
{
    Message m;
    m.title = title;
    m.text = expandLineBreaks(text);
    m.icon = MessageIcon::Question;
    m.buttons = ButtonYes | ButtonNo;
    m.defaultButton = defaultButton;
    // Returns the button the presenter reports; callers compare it with ButtonYes.
    return presenter().message(m);
}
}  // namespace

bool dataVersionLower(const QString& stored, const QString& than)
{
    // Only the stored side is trimmed, so a stored " 4.14 " equals "4.14". The comparison goes
    // character by character, not by number: "4.9" is not lower than "4.14", because '9' sorts
    // after '1'.
    return QString::compare(stored.trimmed(), than, Qt::CaseSensitive) < 0;
}

DiarySession::DiarySession(DiaryData& data) : m_data(data) {}

DiarySession::~DiarySession()
{
    // Closes only the tables counted in m_opened, so destroying the session after a partial open
    // touches no unopened table.
    closeTables();
    // A handle was obtained, so the user and access check built on it are removed along with the
    // session.
    if (m_handle)
        installLoginHandle(0);
}

DiarySession::Opened DiarySession::open()
{
    Globals& g = globals();
    g.version = QStringLiteral("4.14");
    g.productName = QStringLiteral("Hallorant Pro");
    MachineSettings::write(QStringLiteral("ProgramPath"), QFileInfo(QDir::currentPath()).canonicalFilePath());

    // A new data folder has no security tables; without them the library would end the
    // program. Creating them lets the login lead the first person to add the first user.
    if (securityFileMissing())
        ds_CreSec();
    // The handle goes into the globals before it is checked, so a failed login leaves 0 there too.
    m_handle = ds_LoginText(kLoginApplication, "", "", DS_LOGIN_CASELESS);
    g.loginHandle = m_handle;
    if (m_handle == 0)
        return Opened::LoginFailed;
    // The current user and the access check are installed before the first rights test, so later
    // windows ask through the same handle.
    installLoginHandle(m_handle);
    ds_SetSuperUser(supportLogin().toUtf8().constData());
    // The lowest bit of the "Diary Window" rights decides entry; without it the restricted message
    // is shown and the window must close.
    if ((ds_Allowed(m_handle, 0, "Diary Window") & 1) == 0) {
        ds_VantorMessage("AccessRestricted");
        return Opened::NoAccess;
    }
    bindGlobalVariables();

    // The workstation id is created once per machine and kept in machine settings, so a station
    // finds the same activity record on every run.
    g.workstation = MachineSettings::read(QStringLiteral("UserGUID")).trimmed();
    if (g.workstation.isEmpty()) {
        g.workstation = platform::newGuidText();
        MachineSettings::write(QStringLiteral("UserGUID"), g.workstation);
    }
    // A failed openTables has already closed the tables it opened, so open() only reports the
    // failure.
    if (!openTables())
        return Opened::TablesFailed;
    // The order matters here. OPTIONS must have a record before bringDataVersion writes the
    // version into it, and before copyOptionsToGlobals reads it.
    prepareOptions();
    bringDataVersion();
    recordLogin();
    g.type = QStringLiteral("All");
    g.date = store::today();
    g.companyName = readCompanyName();
    copyOptionsToGlobals();
    return Opened::Ready;
}

bool DiarySession::openTables()
{
    // Stops at the first table whose open is not Benign and closes the earlier ones. m_opened
    // counts only the successes.
    for (const store::TableDef* const* t = windowTables(); *t; ++t) {
        if (m_data.access(**t).open() != Level::Benign) {
            closeTables();
            return false;
        }
        ++m_opened;
    }
    m_tablesOpen = true;
    return true;
}

void DiarySession::closeTables()
{
    const store::TableDef* const* tables = windowTables();
    // Reverse order: with m_opened at 3, it closes indexes 2, 1 and 0.
    for (int i = m_opened - 1; i >= 0; --i)
        m_data.access(*tables[i]).close();
    m_opened = 0;
    m_tablesOpen = false;
}

void DiarySession::prepareOptions()
{
    data::FILEMANAGER& options = m_data.access(optionsTable());
    options.setOrder(-1);
    // With no OPTIONS record, a defaulted one carrying the current version is inserted, and the
    // colour repair is skipped.
    if (options.next() != Level::Benign) {
        options.rec().clear();
        setOptionsDefaults(options.rec(), globals().version);
        options.insert();
        return;
    }
    // An existing record is written back only when repairOptionsColours reports a change.
    if (repairOptionsColours(options.rec()))
        options.update();
}

void DiarySession::bringDataVersion()
{
    const QString version = globals().version;
    const QString stored = MachineSettings::read(QStringLiteral("DataVerNo"));
    // Nothing happens when the stored version is equal or higher; for example, stored "4.14"
    // against "4.14".
    if (!dataVersionLower(stored, version))
        return;
    // Saved column layouts are blanked only when the stored version predates kLayoutVersion, and a
    // blank stored version always does.
    if (dataVersionLower(stored, kLayoutVersion)) {
        MachineSettings::write(QString::fromLatin1(kOrigBrowseFormat), QString());
        MachineSettings::write(QString::fromLatin1(kUserBrowseFormat), QString());
    }
    // The machine setting is updated even when OPTIONS has no record to receive the version.
    MachineSettings::write(QStringLiteral("DataVerNo"), version);
    data::FILEMANAGER& options = m_data.access(optionsTable());
    options.setOrder(-1);
    if (options.next() == Level::Benign) {
        options.rec().setText(OPT::DataVerNo, version);
        options.update();
    }
}

void DiarySession::recordLogin()
{
    data::FILEMANAGER& activity = m_data.access(activityTable());
    store::Record& r = activity.rec();
    r.clear();
    r.setText(ACT::UserGUID, globals().workstation);
    // Each workstation has one activity record, found by its UserGUID: the first login of a
    // station inserts it, and later logins rewrite it.
    const bool found = activity.fetch(ACT::ByUserGUID) == Level::Benign;
    if (!found) {
        activity.prime();
        // The GUID is set again after prime(), so the new record is keyed by this station.
        r.setText(ACT::UserGUID, globals().workstation);
    }
    const store::DayAndTime now = store::stampNow();
    r.setText(ACT::UserName, securityName(m_handle));
    r.setNum(ACT::LoginDate, now.day);
    r.setNum(ACT::LoginTime, now.time);
    if (found)
        activity.update();
    else
        activity.insert();
}

void DiarySession::recordLogout()
{
    data::FILEMANAGER& activity = m_data.access(activityTable());
    store::Record& r = activity.rec();
    r.clear();
    r.setText(ACT::UserGUID, globals().workstation);
    if (activity.fetch(ACT::ByUserGUID) != Level::Benign) {
        // The entry was deleted while this station was in use: report the failed write as a
        // rewrite of a record that has gone.
        activity.raiseStore(msg::UpdateError, store::NotFound, QStringLiteral("Record Not Found"));
        return;
    }
    const store::DayAndTime now = store::stampNow();
    // closeSession saved the name before ds_Logout. When this is called outside closeSession, the
    // name is taken from the live handle.
    r.setText(ACT::UserName, m_userName.isEmpty() ? securityName(m_handle) : m_userName);
    r.setNum(ACT::LogoutDate, now.day);
    r.setNum(ACT::LogoutTime, now.time);
    activity.update();
}

void DiarySession::copyOptionsToGlobals()
{
    data::FILEMANAGER& options = m_data.access(optionsTable());
    options.setOrder(-1);
    if (options.next() != Level::Benign)
        return;
    globals().takeOptions(options.rec());
}

bool DiarySession::closeSession(const std::function<void()>& saveNote)
{
    // After the logout the library no longer knows the name: keep it for the logout record.
    if (m_handle) {
        // The logout happens even when the tables never opened, for example after NoAccess.
        m_userName = securityName(m_handle);
        ds_Logout(m_handle);
    }
    // false tells the window it was never fully built: no note is saved, no logout record is
    // written and no later steps follow.
    if (!m_tablesOpen)
        return false;
    if (saveNote)
        saveNote();
    recordLogout();
    closeTables();
    return true;
}

void DiarySession::closingQuestions()
{
    if (askYesNo(QStringLiteral("Backup"),
                 QStringLiteral("It is important to back up your data on a regular basis.||Would you like to back up now?"),
                 ButtonYes)
        == ButtonYes)
        platform::startProgram(platform::executablePath(platform::programFolder(), QStringLiteral("quilsave.exe")));

    // Runs only when the old DIARY.TPS is still there and the user answers Yes. Each of the six
    // old files is then removed if it exists.
    if (QFileInfo::exists(platform::toLocalPath(QStringLiteral("DATA\\DIARY.TPS")))
        && askYesNo(QStringLiteral("Data Conversion"),
                    QStringLiteral("Did your data convert correctly?||If yes, do you want to delete the old data files now?"),
                    ButtonYes)
               == ButtonYes) {
        for (const char* name : {"ABSENCE", "DAYNOTE", "DIARY", "DRIVER", "OPTIONS", "TRUCK"}) {
            const QString path = platform::toLocalPath(QStringLiteral("DATA\\%1.TPS").arg(QLatin1String(name)));
            if (QFileInfo::exists(path))
                QFile::remove(path);
        }
    }

    Globals& g = globals();
    if (!g.pendingInstaller.isEmpty()) {
        // Cleared after starting, so a second call does not start the installer again.
        platform::startProgram(g.pendingInstaller);
        g.pendingInstaller.clear();
    }
}

}  // namespace hal::app
