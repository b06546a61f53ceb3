#pragma once
// The diary's table and relation managers: one of each per table and alias, with the priming
// values of every table and the relations registered from both sides (parents with their
// rules, children without). Created once at start-up and shared by every thread.
//
// The export file (XDIARY) and the line file (TextFile) get their file name at run time: set
// it on the thread's handle (access(...).table().setName(name)) before opening.
#include "data/FILEMANAGER.h"
#include "data/RELATIONMANAGER.h"

#include <QStringView>
#include <memory>
#include <vector>

namespace hal::data {
class DataUpgrade;
}

namespace hal::app {

class DiaryData {
public:
    // Tables are opened through `upgrade` (nullptr: as stored); messages go to `errors`
    // (nullptr: the program's error manager).
    explicit DiaryData(data::DataUpgrade* upgrade, ErrorManager* errors = nullptr);
    ~DiaryData();
    DiaryData(const DiaryData&) = delete;
    DiaryData& operator=(const DiaryData&) = delete;

    // By description (the registry's own or a copy) or by name; the named forms give nullptr
    // for a table that is not stored.
    data::FILEMANAGER& access(const store::TableDef& def);
    data::RELATIONMANAGER& relate(const store::TableDef& def);
    data::FILEMANAGER* findAccess(QStringView name);
    data::RELATIONMANAGER* findRelate(QStringView name);

private:
    struct Entry {
        const store::TableDef* def;
        std::unique_ptr<data::FILEMANAGER> access;
        std::unique_ptr<data::RELATIONMANAGER> relate;
    };
    Entry* find(QStringView name);
    std::vector<Entry> m_entries;
};

// The program's managers, made on first use; the diary's tables are registered with the
// program's upgrade component (once per process) at the same time.
DiaryData& diaryData();

}  // namespace hal::app
