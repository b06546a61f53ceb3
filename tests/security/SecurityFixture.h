#pragma once
// A fresh library state over an empty security folder, with scripted message boxes.
#include "TestSupport.h"
#include "core/Operators.h"
#include "core/State.h"
#include "core/Tables.h"
#include "errors/ScriptedPresenter.h"
#include "qelvix.h"
#include "qelvix_host.h"
#include "store/Table.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace hal::test {

// Takes ownership of a text returned by the library.
inline QString take(char* text)
{
    const QString s = QString::fromUtf8(text);
    ds_Free(text);
    return s;
}

// The operator number of a user (or a group) by its first name, from ds_UsersEx; 0 when none.
inline int numberOf(int app, const QString& firstName)
{
    for (const QString& line : take(ds_UsersEx(app)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.value(0) == firstName)
            return f.value(4).toInt();
    }
    return 0;
}

inline int g_exitCode = -1;
inline void recordExit(int code) { g_exitCode = code; }

// Changes an operator's record in the security file directly, as another station would, through
// the test's own description of the table (the library under test keeps its state to itself).
// False when no record has that login.
inline bool editOperator(const QString& plainLogin, const std::function<void(store::Record&)>& edit)
{
    security::State& s = security::state();
    s.ownerSet = true;
    s.owner1 = s.owner2 = QStringLiteral("0wner-Test");
    const QString folderName = QStringLiteral("DATA");
    security::setPaths(&folderName, nullptr, nullptr);
    store::Table ope(security::tableDef(security::Ope));
    if (ope.open(store::OpenShared) != store::Ok)
        return false;
    ope.setOrder(-1);
    while (ope.next() == store::Ok) {
        if (security::readOperator(ope.rec()).plainLogin() == plainLogin) {
            edit(ope.rec());
            return ope.put() == store::Ok;
        }
    }
    return false;
}

// The stored record of a login (a group's "UGP" login too); a number of 0 when there is none.
inline security::OperatorRow storedOperator(const QString& plainLogin)
{
    security::OperatorRow found;
    editOperator(plainLogin, [&found](store::Record& rec) { found = security::readOperator(rec); });
    return found;
}

class SecurityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::make_unique<TempProgramFolder>();
        qelvix_Reset();
        presenter = std::make_unique<ScriptedPresenter>();
        qelvix_SetPresenter(presenter.get());
        g_exitCode = -1;
        qelvix_SetExitHook(&recordExit);
        qelvix_SetCommandLine("");
        ds_SetOwner("0wner-Test", "other");
        ds_SetPath("DATA", nullptr, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(presenter->problems().toStdString(), "");
        qelvix_Reset();
        qelvix_SetPresenter(nullptr);
        qelvix_SetExitHook(nullptr);
        presenter.reset();
        folder.reset();
    }

    // A security file with one Supervisor "BOSS"/"boss" and an application number.
    int createWithSupervisor(const char* app = "hallorant | BrowseDIARY")
    {
        EXPECT_EQ(ds_CreSec(), 0);
        EXPECT_EQ(ds_InsertFirstUser(app, "Bea", "Boss", "BOSS", 0), 0);
        const int number = appNumber(app);
        EXPECT_NE(number, 0);
        return number;
    }
    // The application number, through a user whose password is still its login.
    static int appNumber(const char* app, const char* login = "BOSS") { return ds_VerifyLogin(app, login, login, 0); }

    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<ScriptedPresenter> presenter;
};

}  // namespace hal::test
