/*
 * Starts the backup program: it parses the arguments after the program name, prepares the backup
 * folders from the start folder and the program's folder, and shows the backup window.
 */
#include "BackupFolders.h"
#include "BackupWindow.h"
#include "CommandLine.h"
#include "ServerData.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quilsave"));

    const auto commandLine = hal::backup::CommandLine::parse(QApplication::arguments().mid(1));
    const auto folders =
        hal::backup::BackupFolders::prepare(hal::backup::BackupFolders::startFolder(), QApplication::applicationDirPath());
    // Exits with status 1, before any window shows, when the folders cannot be prepared or no
    // server is chosen.
    if (!folders || !hal::backup::chooseServer(folders->base))
        return 1;

    hal::backup::BackupWindow window(*folders, commandLine);
    window.show();
    return QApplication::exec();
}
