// main() of every test executable: runs a child role when asked to, else the tests.
#include "TestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <map>

namespace hal::test {
std::map<QString, ChildMain>& children();
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--child")) {
        auto& roles = hal::test::children();
        auto it = roles.find(args[2]);
        if (it == roles.end())
            return 99;
        return it->second(args.mid(3));
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
