#pragma once
// Brings stored tables to the layout the program describes before they are opened. Start-up
// registers every table once (prefix, name, structure version), the file an earlier release
// kept it in, the names fields had before, and the values new fields start with. The
// upgrade-aware open then:
//   - rebuilds a table stored with another layout, copying every field by name and finding a
//     renamed field under its earlier names;
//   - creates a missing table from the earlier release's file when that file exists.
// Tables that were never registered are opened as they are.
#include "store/StoredLayout.h"
#include "store/Table.h"

#include <QString>
#include <QStringList>
#include <map>
#include <mutex>
#include <vector>

namespace hal::data {

class DataUpgrade {
public:
    DataUpgrade() = default;
    DataUpgrade(const DataUpgrade&) = delete;
    DataUpgrade& operator=(const DataUpgrade&) = delete;

    // Registration; names are case-insensitive. Fields are named with their prefix.
    void registerTable(const QString& prefix, const QString& name, int structureVersion);
    void registerEarlierFile(const QString& table, const QString& earlierOpenName, const QString& owner);
    void registerEarlierFieldName(const QString& table, const QString& field, const QString& earlierName);
    void registerNewFieldValue(const QString& table, const QString& field, const QString& value);

    bool isRegistered(const QString& table) const;
    int structureVersion(const QString& table) const;  // -1 when not registered
    QString prefixOf(const QString& table) const;
    QString earlierFile(const QString& table) const;
    QStringList earlierFieldNames(const QString& table, const QString& field) const;
    QString newFieldValue(const QString& table, const QString& field) const;

    // Opens `table` with `access`, first bringing its stored layout up to date as above. The
    // result is the store's code; when the failure was the upgrade's own (a rebuild that could
    // not be done) its text is left in `failureText`, else that is left empty.
    int open(store::Table& table, int access, QString* failureText = nullptr);

    // Where each field of `current` takes its value from, given the stored columns: its own
    // name, then its earlier names in registration order; a field found under none starts with
    // its registered new-field value.
    std::vector<store::FieldSource> plan(const store::TableDef& current,
                                         const std::vector<store::StoredColumn>& stored) const;

private:
    struct Registered {
        QString prefix;
        QString name;
        int version = 0;
        QString earlierOpenName;
        QString earlierOwner;
        std::map<QString, QStringList> earlierNames;  // by upper-case field name
        std::map<QString, QString> newValues;         // by upper-case field name
    };
    Registered& entry(const QString& table);
    const Registered* find(const QString& table) const;

    mutable std::mutex m_mutex;
    std::map<QString, Registered> m_tables;  // by upper-case table name
};

// The program's upgrade component: tables are registered with it once per process.
DataUpgrade& dataUpgrade();

}  // namespace hal::data
