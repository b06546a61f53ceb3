#pragma once
// "Delete Archive": every archived job-day whose job date lies before the end date (undated
// ones too) is deleted for good, each in a transaction of its own on ARCHIVE, in date and
// depot-time order. The date is the job's, not the day it was archived.
#include "report/RecordProcess.h"

class QWidget;

namespace hal::data {
class FILEMANAGER;
}

namespace hal::app {

class DiaryData;

class BulkDeleteProcess {
public:
    BulkDeleteProcess(DiaryData& data, int toDate);

    // Runs the process in its progress window, then beeps and shows "Finished!" with the number
    // of archived job-days deleted (also after Cancel and after "No Records"). Returns it.
    int run(QWidget* parent = nullptr);
    int deleted() const { return m_deleted; }

private:
    report::Verdict take();

    DiaryData& m_data;
    const int m_toDate;
    data::FILEMANAGER* m_archive = nullptr;
    int m_deleted = 0;
};

}  // namespace hal::app
