#pragma once
// The relation manager of DIARY and its aliases: a job-day deleted through it is first copied
// to ARCHIVE (next ARC:ArchiveID, every job-day field, when and by whom it was archived).
// The copy is part of the delete's transaction, so a delete that does not happen leaves no
// copy behind; a copy that cannot be added is reported and the delete still goes on. ARCHIVE
// is locked when that transaction begins, so another station busy with it delays the delete
// (or, past the time-out, refuses it) rather than failing the copy and losing the job-day.
#include "data/RELATIONMANAGER.h"

namespace hal::app {

class DiaryRelationManager : public data::RELATIONMANAGER {
public:
    DiaryRelationManager(data::FILEMANAGER& diary, data::FILEMANAGER& archive);

    Level deleteRecord(bool ask = false) override;
    bool deleteJoined() override;

protected:
    void deleting(const store::Record& rec, std::vector<data::DeferredReport>& deferred) override;
    void deleteWrites(std::vector<store::Table*>& tables) override;

private:
    data::FILEMANAGER& m_archive;
};

}  // namespace hal::app
