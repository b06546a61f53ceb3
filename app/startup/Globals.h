#pragma once
// The program-wide values every window reads: filled at start-up and by the main window, which
// alone changes the type and date. Main thread only, except for reading.
#include <QString>
#include <array>

namespace hal::store {
class Record;
}

namespace hal::app {

struct Globals {
    QString version = QStringLiteral("4.14");                 // GLO:Version
    QString productName = QStringLiteral("Hallorant Pro");    // GLO:ProductName
    QString type = QStringLiteral("All");                     // GLO:Type
    int date = 0;                                             // GLO:Date
    QString exportFileName;                                   // GLO:ExportFileName
    QString workstation;                                      // "UserGUID"
    int loginHandle = 0;                                      // 0: nobody logged in
    std::array<QString, 3> userTypes;
    std::array<QString, 3> userTypeTabNames;
    QString defaultSiteTime;
    QString defaultDepotTime;
    double calendarPositionScaler = 1;
    double calendarSizeScaler = 1;
    int calendarXOffset = 0;
    int calendarYOffset = 0;
    std::array<int, 10> colours{};  // in the order of OPT::colourFields
    bool colourTabs = false;
    QString pendingInstaller;
    QString applicationName = QStringLiteral("hallorant");
    QString companyName;

    int colour(int optionsField) const;  // one of the ten OPTIONS colour fields
    // Takes the values other windows use from an OPTIONS record: type names and tab names,
    // default times, calendar placement, colours and coloured tabs.
    void takeOptions(const store::Record& options);
};

Globals& globals();

// Binds GLO:Type, GLO:Date and GLO:Version for filter expressions.
void bindGlobalVariables();

}  // namespace hal::app
