#include "data/JobDays.h"

#include "data/DiaryData.h"
#include "data/RELATIONMANAGER.h"
#include "tables/Tables.h"

namespace hal::app {

namespace {
// The first job-day of a block still stored, in the alias's buffer; false when none is left.
bool firstOfBlock(data::FILEMANAGER& alias, const QString& blockId)
{
    alias.rec().clear();
    alias.rec().setText(DIA::BlockID, blockId);
    if (alias.setOrderFrom(DIA::ByBlockIDDate) != Level::Benign)
        return false;
    return alias.next() == Level::Benign && alias.rec().text(DIA::BlockID) == blockId;
}
}  // namespace

bool jobHasDays(DiaryData& data, const QString& blockId)
{
    return !blockId.isEmpty() && firstOfBlock(data.access(aliasDiaryTable()), blockId);
}

int deleteWholeJob(DiaryData& data, const QString& blockId)
{
    if (blockId.isEmpty())
        return 0;
    data::FILEMANAGER& alias = data.access(aliasDiaryTable());
    data::RELATIONMANAGER& relate = data.relate(aliasDiaryTable());
    if (relate.open() != Level::Benign)
        return 0;
    int deleted = 0;
    // Each pass deletes the first day left; the bound only guards against a store that
    // reports success without deleting.
    for (int guard = 0; guard < 10000 && firstOfBlock(alias, blockId); ++guard) {
        if (relate.deleteRecord(false) != Level::Benign)
            break;
        ++deleted;
    }
    relate.close();
    return deleted;
}

}  // namespace hal::app
