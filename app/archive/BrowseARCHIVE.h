#pragma once
// "Archived Jobs": the archive newest archiving first, with a search over whole records, the
// restore of a whole job, the permanent delete of one archived job-day and the bulk delete.
#include "archive/ArchiveSearch.h"
#include "ui/ListWindow.h"
#include "ui/ViewListSource.h"

#include <QStringList>

class QLineEdit;
class QPushButton;

namespace hal::app {

class DiaryData;

namespace detail {
// The list's source, made before the list window that keeps a reference to it.
struct ArchiveListSource {
    explicit ArchiveListSource(data::FILEMANAGER& file) : m_listSource(file) {}
    ui::ViewListSource m_listSource;
};
}  // namespace detail

class BrowseARCHIVE : private detail::ArchiveListSource, public ui::ListWindow {
public:
    // Machine settings holding the list's column layouts: as designed, and as the user left it.
    static constexpr const char* kOrigFormat = "OrigArchiveFormat";
    static constexpr const char* kUserFormat = "UserArchiveFormat";

    explicit BrowseARCHIVE(DiaryData& data, QWidget* parent = nullptr);
    ~BrowseARCHIVE() override;

    // Opens the list and returns its response.
    static ui::Response browse(DiaryData& data, QWidget* parent);
    static const QStringList& headers();

    QLineEdit* searchBox() const { return m_searchBox; }
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* bulkDeleteButton() const { return m_bulkDelete; }

    // "Search" filters the list by the text in the entry; "Reset" shows every record again.
    void searchOrReset();
    // "Restore": the highlighted job's archived days back into the diary, after asking.
    void restoreJob();
    // "Bulk Delete...": the bulk delete window, then the list read again.
    void bulkDelete();

protected:
    void done(int result) override;

private:
    void formatRow(ui::ListRow& row);
    ui::Response openDetails(ui::Request request);
    void reread();

    DiaryData& m_data;
    ArchiveSearch m_search;
    bool m_searching = false;
    QLineEdit* m_searchBox;
    QPushButton* m_searchButton;
    QPushButton* m_restore;
    QPushButton* m_bulkDelete;
};

}  // namespace hal::app
