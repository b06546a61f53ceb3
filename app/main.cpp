// hallorant: prepares the shared services, then runs the main diary window, whose opening logs
// the user in and whose closing logs out and offers a backup.
#include "data/DiaryData.h"
#include "diary/BrowseDIARY.h"
#include "errors/ErrorManager.h"
#include "jobform/InstallJobForm.h"
#include "mainmenu/ProductIcon.h"
#include "reports/InstallReports.h"
#include "resources/InstallResources.h"
#include "qelvix.h"
#include "startup/CopyDataCommand.h"
#include "startup/Globals.h"
#include "data/RecordStoreChoice.h"
#include "startup/SecuritySetup.h"
#include "tables/TableOwner.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    // Moving an office's tables is a command-line job: no windows, no display needed.
    if (argc >= 2 && QByteArray(argv[1]) == "--copy-data") {
        QCoreApplication command(argc, argv);
        hal::app::applyTableOwner();
        return hal::app::runCopyData(QCoreApplication::arguments().mid(2));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hallorant"));
    // A first start on a new machine has no data folder yet.
    QDir().mkpath(QStringLiteral("DATA"));

    hal::errorManager();
    hal::platform::IniFile settings = hal::ui::programSettings();
    if (!hal::data::chooseRecordStore(settings))
        return 1;
    hal::app::applyTableOwner();
    hal::app::applyProductIcon();
    hal::app::DiaryData& data = hal::app::diaryData();
    hal::app::setUpSecurity();
    hal::app::bindGlobalVariables();

    int rc = 0;
    {
        hal::app::BrowseDIARY window(data);
        hal::app::installJobForm(window, data);
        hal::app::installResources(window, data);
        hal::app::installReports(window, data);
        if (window.openWindow()) {
            window.show();
            rc = app.exec();
        }
    }
    ds_CloseTables();
    return rc;
}
