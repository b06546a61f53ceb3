#pragma once
// A form's primary table through the data access layer: priming with the manager's initial
// values and auto-number, writes watched for other stations' changes, deletes under the
// relation rules, and an insert cancel that gives the number back.
#include "data/FILEMANAGER.h"
#include "data/RELATIONMANAGER.h"
#include "ui/FormTable.h"

namespace hal::ui {

class DataFormTable : public FormTable {
public:
    // With a relation manager, deletes (and rewrites that linked records must follow) go
    // through its rules and transaction.
    explicit DataFormTable(data::FILEMANAGER& file, data::RELATIONMANAGER* relations = nullptr);
    explicit DataFormTable(data::RELATIONMANAGER& relations) : DataFormTable(relations.file(), &relations) {}

    // Another station's change: true shows message 8 and its values, false message 7 and keeps
    // the user's values in the buffer (the record is watched again either way).
    bool redisplay = true;

    store::Record& rec() override { return m_file.rec(); }
    QString tableName() const override { return m_file.name(); }
    Level prime(bool keepBuffer = false) override;
    int tryInsert() override;
    int tryUpdate() override;
    Level remove(bool ask) override;
    Level cancelPrime() override;
    int reget() override;
    QString errorText() const override;
    WriteOutcome write(bool insert) override;

private:
    bool rulesFollowUpdates() const;

    data::FILEMANAGER& m_file;
    data::RELATIONMANAGER* m_relations;
};

}  // namespace hal::ui
