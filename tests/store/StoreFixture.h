#pragma once
// A small table with every field type and key shape the store must handle, in a temporary
// program folder of its own.
#include "TestSupport.h"
#include "store/Table.h"

#include <gtest/gtest.h>

namespace hal::test {

enum People : int { ID, Name, Town, Born, Score, Note };
enum PeopleKeys : int { ByID, ByName, ByTownName, ByBornDesc, ByTownBornDesc };

inline store::TableDef peopleDef(const QString& openName = QStringLiteral("DATA\\Test.hdb\\!PEOPLE"),
                                 const QString& owner = QStringLiteral("s3cret!"))
{
    using namespace store;
    TableDef d;
    d.name = QStringLiteral("PEOPLE");
    d.prefix = QStringLiteral("PEO");
    d.openName = openName;
    d.owner = owner;
    d.fields = {longField("PEO:ID"),  textField("PEO:Name", 20),        textField("PEO:Town", 20),
                dateField("PEO:Born"), decimalField("PEO:Score", 5, 2), memoField("PEO:Note", 10000)};
    d.keys = {
        {"PEO:ByID", {{ID, false}}, true, false, true, true},
        {"PEO:ByName", {{Name, false}}, false, false, false, false},
        {"PEO:ByTownName", {{Town, false}, {Name, false}}, false, false, false, false},
        {"PEO:ByBornDesc", {{Born, true}, {ID, true}}, false, false, false, false},
        {"PEO:ByTownBornDesc", {{Town, false}, {Born, true}}, false, false, false, false},
    };
    return d;
}

inline int addPerson(store::Table& t, int id, const QString& name, const QString& town, int born,
                     double score = 0, const QString& note = {})
{
    t.rec().clear();
    t.rec().setNum(ID, id);
    t.rec().setText(Name, name);
    t.rec().setText(Town, town);
    t.rec().setNum(Born, born);
    t.rec().setDecimal(Score, score);
    t.rec().setText(Note, note);
    return t.add();
}

// Creates the table file if needed and opens it shared.
inline void createAndOpen(store::Table& t)
{
    const int created = t.create();
    ASSERT_TRUE(created == store::Ok || created == store::AccessDenied) << created << " " << t.errorText().toStdString();
    ASSERT_EQ(t.open(), store::Ok) << t.errorText().toStdString();
}

}  // namespace hal::test
