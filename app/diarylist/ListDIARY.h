#pragma once
// "Diary List View": every job-day in date and depot-time order, a free-text search over the
// whole record, the job form for New, Open and Delete, and "Go to Day" to show a job-day's day
// in the main window.
#include "diarylist/RecordSearch.h"
#include "ui/ListWindow.h"
#include "ui/ViewListSource.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace hal::app {

class DiaryData;

namespace detail {
// The list's source, made before the list window that keeps a reference to it.
struct DiaryListSource {
    explicit DiaryListSource(data::FILEMANAGER& file) : m_listSource(file) {}
    ui::ViewListSource m_listSource;
};
}  // namespace detail

class ListDIARY : private detail::DiaryListSource, public ui::ListWindow {
public:
    using JobForm = std::function<ui::Response(ui::Request)>;

    // `jobForm` is the main window's job form; `allowChange` the main window's Change right,
    // without which New, Open and Delete are disabled here as there.
    ListDIARY(DiaryData& data, JobForm jobForm, bool allowChange, QWidget* parent = nullptr);
    ~ListDIARY() override;

    // Runs the list; true when "Go to Day" chose a day (now GLO:Date).
    static bool browse(DiaryData& data, JobForm jobForm, bool allowChange, QWidget* parent);

    QLineEdit* searchBox() const { return m_searchBox; }
    QPushButton* searchButton() const { return m_searchButton; }
    QPushButton* goToDayButton() const { return m_goToDay; }
    bool searching() const { return m_searching; }
    // "Search" / "Reset".
    void toggleSearch();
    void goToDay();
    bool wentToDay() const { return m_wentToDay; }
    // Ctrl+F12: the designed column layout, or the user's again.
    void toggleLayout();
    bool userLayoutShown() const { return m_userLayoutShown; }

    static QStringList headers();

protected:
    void done(int result) override;

private:
    ui::Response callJobForm(ui::Request request);

    DiaryData& m_data;
    JobForm m_jobForm;
    RecordSearch m_search;
    bool m_searching = false;
    bool m_wentToDay = false;
    QString m_designedLayout;
    QString m_userLayout;
    bool m_userLayoutShown = true;
    QLineEdit* m_searchBox = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_goToDay = nullptr;
};

}  // namespace hal::app
