// hallorant: makes sure the data folder holds every diary table, then runs the main window.
#include "platform/Paths.h"
#include "store/Table.h"
#include "tables/TableOwner.h"
#include "tables/TableRegistry.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hallorant"));
    QDir().mkpath(QStringLiteral("DATA"));
    hal::app::applyTableOwner();

    // A first start creates the tables; later starts find them and leave them alone.
    QStringList problems;
    for (const hal::app::StoredTable& stored : hal::app::storedTables()) {
        if (stored.def != stored.base)
            continue;
        hal::store::Table table(*stored.def);
        int code = table.open();
        if (code == hal::store::NoFile)
            code = table.create() == hal::store::Ok ? table.open() : table.error();
        if (code != hal::store::Ok)
            problems << QStringLiteral("%1: %2").arg(stored.def->name, table.errorText());
    }
    if (!problems.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Hallorant"),
                              QStringLiteral("The data folder cannot be used:\n") + problems.join('\n'));
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Hallorant"));
    window.setCentralWidget(new QLabel(
        QStringLiteral("Data folder: %1").arg(QDir(QStringLiteral("DATA")).absolutePath()), &window));
    window.resize(640, 400);
    window.show();
    return app.exec();
}
