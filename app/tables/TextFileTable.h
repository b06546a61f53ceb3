#pragma once
// TextFile: a plain text file read one line per record (the update check's version file).
#include "tables/FieldEnum.h"

#include "store/Schema.h"

#define HAL_TEXTFILE_FIELDS(X) X(TextLine)

namespace hal::app {

namespace TXT {
HAL_TABLE_INDICES(HAL_TEXTFILE_FIELDS, HAL_NO_KEYS)
inline constexpr int LineWidth = 10000;
}  // namespace TXT

// The layout with no file name; textFileTableFor gives one bound to a file.
const store::TableDef& textFileTable();
// A copy reading `fileName`. The caller keeps it for as long as a table handle uses it.
store::TableDef textFileTableFor(const QString& fileName);

}  // namespace hal::app
