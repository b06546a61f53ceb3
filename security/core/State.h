#pragma once
// What the library remembers for the life of the process, under one library-wide lock.
#include "qelvix.h"

#include <QFont>
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace hal::security {

// Every operation that reads or writes anything below holds this lock; windows take it only
// around their table access.
std::recursive_mutex& libraryLock();
using Guard = std::lock_guard<std::recursive_mutex>;

// The logged-in operator of one application (the login handle is the application number).
struct LoginEntry {
    int app = 0;
    int op = 0;
    int level = DS_LEVEL_SUPERVISOR;
    int options = 0;
    QString login;  // as stored in the operators table
};

struct PinEntry {
    QString appName;
    int pin = 0;
    int app = 0;
};

struct State {
    bool ownerSet = false;
    QString owner1;
    QString owner2;

    bool pathSet = false;
    QString folder;          // security folder, ending in "\"
    QString languageFile;    // file name
    QString languageFolder;  // ending in "\"
    QString languageName;    // "sLanguage" of section "Intl"

    QString fontName = QStringLiteral("Arial");
    int fontSize = 10;
    int fontColour = 0;
    int fontStyle = 0;
    QString logo;
    int logoNumber = 0;
    QString database;

    bool auditChecks = false;
    bool auditFull = false;
    int securityFlags = 0;  // codes 1, 2, 5, 6: kept, not read
    bool strongPasswords = false;

    std::map<int, QString> applications;  // number -> plain name
    std::map<int, LoginEntry> logins;
    std::vector<PinEntry> pins;
    std::vector<std::pair<int, QString>> groupChoices;  // built by the user form

    void (*styler)(void*, void*, int) = nullptr;
    void* stylerContext = nullptr;

    QString commandLine;  // set by a host in place of the process's own
    bool commandLineSet = false;

    int generation = 0;  // rises at every reset, so per-thread caches notice
};

State& state();

// The owner value that protects the security tables when the host sets none.
QString defaultOwner();

// Applies the default paths (and owner) unless set already. Caller holds the lock.
void ensurePaths();
void setPaths(const QString* folder, const QString* languageFile, const QString* languageFolder);

// Full path of the language file.
QString languageFilePath();

// Ends the host program (the hook may return, for tests).
void endHost(int code);
void setExitHook(void (*hook)(int));

// The library's font for its windows.
QFont libraryFont();

}  // namespace hal::security
