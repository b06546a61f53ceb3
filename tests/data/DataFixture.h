/*
 * Supplies the ITEMS test table and the base fixture that data tests build on. itemsDef describes
 * the table, and setItem fills a record buffer for it. DataTest::SetUp installs the scripted
 * presenter, then a terminate handler, then a new ErrorManager. Tables and managers are made
 * against that ErrorManager, and TearDown takes them down in reverse order. The ITM numbers must
 * follow the order of the fields and keys in itemsDef, because tests index with them directly.
 */
#pragma once
// A small table with an auto-numbered key, a second unique key, case-insensitive, exact and
// descending keys, in a temporary program folder; a fresh error manager whose messages a
// scripted presenter answers, and a terminate handler that records instead of ending.
#include "TestSupport.h"
#include "data/FILEMANAGER.h"
#include "errors/ErrorManager.h"
#include "errors/ScriptedPresenter.h"
#include "store/Table.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace hal::test {

namespace ITM {
// Each field number is its position in d.fields, so FieldCount is 7. Each key number is its
// position in d.keys, so code such as keys[ITM::ByID] finds the right entry.
enum : int { ID, Code, Name, Town, Day, Amount, Flag, FieldCount };
enum : int { ByID, ByCode, ByTownName, ByDayDesc, ByNameExact, ByTownDay };
}  // namespace ITM

inline store::TableDef itemsDef(const QString& openName = QStringLiteral("DATA\\Items.hdb\\!ITEMS"))
{
    using namespace store;
    TableDef d;
    d.name = QStringLiteral("ITEMS");
    d.prefix = QStringLiteral("ITM");
    d.openName = openName;
    d.owner = QStringLiteral("t0p-secret");
    d.fields = {longField("ITM:ID"),       textField("ITM:Code", 10), textField("ITM:Name", 20),
                textField("ITM:Town", 20), dateField("ITM:Day"),      decimalField("ITM:Amount", 7, 2),
                byteField("ITM:Flag")};
    // The tests rely on ByCode being unique regardless of case: "a1" fetches "A1", and "same"
    // clashes with "SAME". ByID is the key that gets automatic numbering.
    d.keys = {
        {"ITM:ByID", {{ITM::ID, false}}, true, false, true, true},
        {"ITM:ByCode", {{ITM::Code, false}}, true, false, false, false},
        {"ITM:ByTownName", {{ITM::Town, false}, {ITM::Name, false}}, false, false, false, false},
        {"ITM:ByDayDesc", {{ITM::Day, true}, {ITM::ID, true}}, false, false, false, false},
        {"ITM:ByNameExact", {{ITM::Name, false}}, false, true, false, false},
        {"ITM:ByTownDay", {{ITM::Town, false}, {ITM::Day, true}}, false, false, false, false},
    };
    return d;
}

// The clear comes first, so any field not set here goes back to empty. Passing an id of 0 leaves
// the number to prime or insert.
inline void setItem(store::Record& r, int id, const QString& code, const QString& name, const QString& town,
                    int day, double amount = 0, int flag = 0)
{
    r.clear();
    r.setNum(ITM::ID, id);
    r.setText(ITM::Code, code);
    r.setText(ITM::Name, name);
    r.setText(ITM::Town, town);
    r.setNum(ITM::Day, day);
    r.setDecimal(ITM::Amount, amount);
    r.setNum(ITM::Flag, flag);
}

class DataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is taken before ownership moves to setPresenter. Tests then use it to
        // script answers and to read back what was shown.
        auto scripted = std::make_unique<ScriptedPresenter>();
        script = scripted.get();
        setPresenter(std::move(scripted));
        // The handler records the exit code instead of ending the process. A fatal path can then
        // be checked through exitCodes while the test carries on.
        m_previousTerminate = setTerminateHandler([this](int code) { exitCodes.push_back(code); });
        errors = std::make_unique<ErrorManager>();
    }

    void TearDown() override
    {
        // Any scripted message that was never used, or any unexpected one, shows up in problems.
        EXPECT_TRUE(script->problems().isEmpty()) << script->problems().toStdString();
        // The managers go before the ErrorManager because each one holds a raw pointer to it. The
        // handler and presenter are put back only after that.
        managers.clear();
        errors.reset();
        setTerminateHandler(std::move(m_previousTerminate));
        setPresenter(nullptr);
    }

    // A manager for the test table, owned by the fixture.
    data::FILEMANAGER& manager(const store::TableDef& def)
    {
        // The fixture's vector owns the manager. The returned reference stays valid until
        // TearDown, because the unique_ptr's target never moves.
        managers.push_back(std::make_unique<data::FILEMANAGER>(def, errors.get()));
        return *managers.back();
    }

    // Titles of the messages shown so far.
    QStringList titles() const
    {
        QStringList out;
        for (const auto& s : script->shown())
            out << s.message.title;
        return out;
    }

    TempProgramFolder folder;
    ScriptedPresenter* script = nullptr;
    std::unique_ptr<ErrorManager> errors;
    std::vector<std::unique_ptr<data::FILEMANAGER>> managers;
    std::vector<int> exitCodes;

private:
    // This is the handler that was installed before SetUp. It is kept only so TearDown can
    // reinstall it.
    TerminateHandler m_previousTerminate;
};

}  // namespace hal::test
