#pragma once
// The job-day columns that the diary list and the archived-jobs list both show, in their order:
// each DIARY field with its caption. The archived-jobs list puts its own archiving columns in
// front and reads the same fields from ARCHIVE.
#include <QString>
#include <vector>

namespace hal::app {

struct JobColumn {
    int field;  // a DIA: field
    QString caption;
};

const std::vector<JobColumn>& jobColumns();

}  // namespace hal::app
