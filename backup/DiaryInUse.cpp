#include "DiaryInUse.h"

#include "store/Table.h"

namespace hal::backup {

bool diaryInUse(const QString& baseFolder)
{
    const int result = store::probeExclusive(diaryJobTable, baseFolder);
    return result != store::Ok && result != store::NoFile;
}

}  // namespace hal::backup
