#pragma once
// A small table of customers in a temporary program folder, with a scripted presenter. Each
// test runs twice: over a bare store handle, and through the data access layer (table manager,
// relation manager, view) that the program's windows use.
#include "TestSupport.h"
#include "data/FILEMANAGER.h"
#include "data/RELATIONMANAGER.h"
#include "errors/ScriptedPresenter.h"
#include "store/Table.h"
#include "ui/AccessCheck.h"
#include "ui/DataFormTable.h"
#include "ui/FormTable.h"
#include "ui/ListSource.h"
#include "ui/ViewListSource.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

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

// Rights given by the test instead of the security library: what it asks, and what it saw.
class FakeAccess : public ui::AccessCheck {
public:
    quint32 mask = ui::RightAccess | ui::RightChange | ui::RightView;
    int restricted = 0;
    QStringList editors;
    quint32 allowed(const QString&) override { return mask; }
    void showRestricted() override { ++restricted; }
    void setAccess(const QString& item, const QString& list) override { editors << item + QLatin1Char('=') + list; }
};

enum class Backend { Store, DataLayer };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Store ? "Store" : "DataLayer";
}

class UiTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ScriptedPresenter>();
        script = scripted.get();
        setPresenter(std::move(scripted));
        if (dataLayer()) {
            ASSERT_EQ(file.open(), Level::Benign) << table.errorText().toStdString();
            return;
        }
        ASSERT_EQ(table.create(), store::Ok) << table.errorText().toStdString();
        ASSERT_EQ(table.open(), store::Ok) << table.errorText().toStdString();
    }
    void TearDown() override
    {
        ui::setAccessCheck(nullptr);
        EXPECT_EQ(script->problems(), QString());
        if (dataLayer())
            file.close();
        else
            table.close();
        setPresenter(nullptr);
    }

    bool dataLayer() const { return GetParam() == Backend::DataLayer; }
    // What a list window and a form window read and write through, for this run.
    ui::ListSource& makeListSource()
    {
        if (dataLayer())
            listSources.push_back(std::make_unique<ui::ViewListSource>(file));
        else
            listSources.push_back(std::make_unique<ui::TableListSource>(table));
        return *listSources.back();
    }
    ui::FormTable& makeFormTable()
    {
        if (dataLayer())
            formTables.push_back(std::make_unique<ui::DataFormTable>(relation));
        else
            formTables.push_back(std::make_unique<ui::StoreFormTable>(table));
        return *formTables.back();
    }
    void setPrimer(std::function<void(store::Record&)> primer)
    {
        file.setPrimer(primer);
        for (auto& t : formTables)
            if (auto* s = dynamic_cast<ui::StoreFormTable*>(t.get()))
                s->primer = primer;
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
    data::FILEMANAGER file{def};
    data::RELATIONMANAGER relation{file};
    store::Table ownTable{def};
    // The handle the test reads and writes: the manager's on this thread, or a bare one.
    store::Table& table = GetParam() == Backend::DataLayer ? file.table() : ownTable;
    ScriptedPresenter* script = nullptr;
    std::vector<std::unique_ptr<ui::ListSource>> listSources;
    std::vector<std::unique_ptr<ui::FormTable>> formTables;
};

}  // namespace hal::test
