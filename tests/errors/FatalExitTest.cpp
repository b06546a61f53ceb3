// With the real presenter and the default ending, a fatal message ends the process after the
// person presses OK. Run in a child process, since it ends the process it runs in.
#include "TestSupport.h"
#include "errors/ErrorManager.h"
#include "errors/StandardMessages.h"
#include "store/StoreError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace hal::test {
namespace {

// Answers the real message box as a person would, once its modal loop is running.
void pressOkWhenShown()
{
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            std::printf("shown: %s | %s\n", qPrintable(box->windowTitle()),
                        qPrintable(box->text().replace(QLatin1Char('\n'), QLatin1Char('/'))));
            std::fflush(stdout);
            box->button(QMessageBox::Ok)->click();
            return;
        }
        pressOkWhenShown();
    });
}

HAL_TEST_CHILD(fatalMessage)
{
    Q_UNUSED(args);
    setPresenter(nullptr);
    ErrorManager manager;
    manager.saveStoreError(store::AccessDenied, QStringLiteral("locked"));
    pressOkWhenShown();
    manager.raiseWithFile(msg::OpenError, QStringLiteral("DIARY"));
    std::printf("returned\n");
    std::fflush(stdout);
    return 0;
}

TEST(FatalExit, RealPresenterEndsTheProgramAfterOk)
{
    TempProgramFolder folder;
    auto child = startChild(QStringLiteral("fatalMessage"));
    ASSERT_TRUE(child->waitForFinished(30000));
    const QString output = QString::fromUtf8(child->readAllStandardOutput());
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), kFatalExitCode);
    EXPECT_TRUE(output.contains(QStringLiteral("shown: File Access Error | File DIARY could not be opened.  "
                                               "Error: Access Denied (5).  Press OK to end this application")))
        << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("returned"))) << output.toStdString();
}

}  // namespace
}  // namespace hal::test
