#pragma once
// A small table of customers in a temporary program folder, with a scripted presenter.
#include "TestSupport.h"
#include "errors/ScriptedPresenter.h"
#include "store/Table.h"

#include <gtest/gtest.h>

namespace hal::test {

enum CustField : int { CusID, CusName, CusTown, CusDate };
enum CustKey : int { CusByID, CusByName, CusByTownName, CusByDate };

inline store::TableDef customersDef()
{
    using namespace store;
    TableDef d;
    d.name = QStringLiteral("CUSTOMER");
    d.prefix = QStringLiteral("CUS");
    d.openName = QStringLiteral("DATA\\Cust.hdb\\!CUSTOMER");
    d.fields = {longField("CUS:ID"), textField("CUS:Name", 30), textField("CUS:Town", 20), dateField("CUS:Date")};
    d.keys = {
        {"CUS:ByID", {{CusID, false}}, true, false, true, true},
        {"CUS:ByName", {{CusName, false}}, false, false, false, false},
        {"CUS:ByTownName", {{CusTown, false}, {CusName, false}}, false, false, false, false},
        {"CUS:ByDate", {{CusDate, false}, {CusID, false}}, true, false, false, false},
    };
    return d;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ScriptedPresenter>();
        script = scripted.get();
        setPresenter(std::move(scripted));
        ASSERT_EQ(table.create(), store::Ok) << table.errorText().toStdString();
        ASSERT_EQ(table.open(), store::Ok) << table.errorText().toStdString();
    }
    void TearDown() override
    {
        EXPECT_EQ(script->problems(), QString());
        table.close();
        setPresenter(nullptr);
    }

    int addCustomer(int id, const QString& name, const QString& town = QStringLiteral("York"), int date = 80000)
    {
        table.rec().clear();
        table.rec().setNum(CusID, id);
        table.rec().setText(CusName, name);
        table.rec().setText(CusTown, town);
        table.rec().setNum(CusDate, date ? date : 80000 + id);
        return table.add();
    }
    // Customers 1..n named "C001".. in York, dated 80000 + id.
    void addNumbered(int n, int from = 1)
    {
        ASSERT_EQ(table.stream(), store::Ok);
        for (int i = from; i < from + n; ++i)
            ASSERT_EQ(addCustomer(i, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("York"), 80000 + i), store::Ok);
        ASSERT_EQ(table.flush(), store::Ok);
    }

    TempProgramFolder folder;
    store::TableDef def = customersDef();
    store::Table table{def};
    ScriptedPresenter* script = nullptr;
};

}  // namespace hal::test
