#pragma once
// The main diary window: one day at a time, its jobs by type, the drivers absent that day, the
// day's note and fully-booked mark, the clash warning, and the menu of the program. Opening it
// logs the user in and brings the data up to date; closing it logs out and offers a backup.
#include "diary/ClashChecks.h"
#include "diary/DayNotes.h"
#include "diary/DayRowFormat.h"
#include "startup/DiarySession.h"
#include "ui/ListSource.h"
#include "ui/PagedList.h"
#include "ui/Requests.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QTabBar;
class QTableView;

namespace hal::ui {
class ListPane;
class ViewListSource;
}  // namespace hal::ui

namespace hal::app {

class DiaryData;
class ColouredTabBar;

class BrowseDIARY : public QMainWindow {
public:
    // Tab indices of the type tabs.
    enum Tab { TabAll, TabBoxRuns, TabPackUps, TabRemovals, TabUser1, TabUser2, TabUser3, TabClashes, TabCount };
    // The rights of "Diary Window", as bits.
    enum Right : quint32 { RightAccess = 1, RightChange = 2, RightView = 4, RightBackup = 8, RightSecurity = 16 };
    // Columns of the day list (see DayRowFormat).
    using enum DayColumn;
    static const std::array<int, 20>& tickBoxOrder() { return app::tickBoxOrder(); }

    explicit BrowseDIARY(DiaryData& data, QWidget* parent = nullptr);
    ~BrowseDIARY() override;

    // Logs in, prepares the data and builds the window; false when the window must close at
    // once (login failed or refused, no access, tables unusable): the program then ends.
    bool openWindow();
    bool built() const { return m_stage != Stage::NotOpen; }
    DiarySession& session() { return *m_session; }

    // The job form and the absence form (set by the program; without one the buttons stay
    // disabled). They return the response of the request.
    std::function<ui::Response(ui::Request)> jobForm;
    std::function<ui::Response(ui::Request)> absenceForm;
    // Ends the program at once, without the closing steps (backup hand-off, reset widths).
    std::function<void()> endProgram;
    // The sheets offered by "Print..." (set by the program; without one its entry is disabled):
    // the day sheet of the day and tab on screen, the job sheet of a job-day, the warehouse sheet.
    std::function<void()> printDay;
    std::function<void(int diaryId)> printJob;
    std::function<void()> printWarehouse;

    // Moves the window to `day`: saves the note, loads the day's note (creating it), colours
    // the date box, builds the tally and refreshes both lists.
    void setDate(int day);
    int date() const;
    void selectTab(int tab);
    void setStorageOnly(bool on);
    void refreshLists();
    // The rights asked again (also when the window regains focus).
    void applyRights();
    // Saves the day note when it differs from the stored one.
    void saveDayNote();

    // The week view, the diary list and the export; each leaves the window on its day, or on
    // the day chosen there, read afresh.
    void openWeekView();
    void openDiaryList();
    void exportDiary();

    // The exit question, the backup hand-off, the column-width reset and test data.
    void backupRestore();
    void resetColumnWidths();
    void toggleLayout();  // Ctrl+F12
    void showDebugMenu(); // Alt+Shift+D
    int addTestData(int jobs = 200);
    void toggleFullScreen();
    void toggleNarrowLines();

    // For tests and the screenshot script.
    ui::ListPane& dayPane() { return *m_dayPane; }
    ui::ListPane& absencePane() { return *m_absPane; }
    ui::PagedList& dayRows();
    ui::PagedList& absenceRows();
    QTableView* dayView() const;
    QTableView* absenceView() const;
    QTabBar* typeTabs() const;
    QCheckBox* fullyBookedBox() const { return m_fullyBooked; }
    QCheckBox* storageOnlyBox() const { return m_storageOnly; }
    QPlainTextEdit* noteBox() const { return m_note; }
    QLabel* dateBox() const { return m_dateText; }
    QLabel* titleBox() const { return m_title; }
    QWidget* clashRegion() const { return m_clashRegion; }
    QPushButton* button(const QString& objectName) const;
    // The day list's right-click menu (the caller owns it).
    QMenu* dayPopup();
    // "Print..."'s choice of sheets (the caller owns it).
    QMenu* printPopup();
    // The DIA:DiaryID of the highlighted job-day; 0 when the list is empty.
    int highlightedJobId();
    QAction* action(const QString& objectName) const;
    // The Data menu, which the lists of other parts of the program join.
    QMenu* dataMenu() const { return m_dataMenu; }
    // The Reports menu, which the sheets join.
    QMenu* reportsMenu() const { return m_reportsMenu; }
    int dateBoxColour() const { return m_dateColour; }
    int titleBoxColour() const { return m_titleColour; }
    const ClashChecks& clashChecks() const { return m_clash; }
    QString designedLayout() const { return m_designedLayout; }
    bool userLayoutShown() const { return m_userLayoutShown; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void applyTabs();
    void loadTickBoxes();
    void loadDayNote();
    void colourDateBox();
    void buildDayList(QWidget* parent);
    void buildAbsenceList(QWidget* parent);
    void showPages();
    void updateCopyButton();
    ui::RecordVerdict validateDayRow();
    void callJobForm(ui::Request request, bool copy = false);
    void callAbsenceForm(ui::Request request);
    // After a job-day was deleted: the whole job or just that day, when other days remain.
    void offerWholeJobDelete(const QString& blockId);
    void shutdown();
    void fitPages();
    void openCalendar();
    void writeLayouts();

    // NotOpen until openWindow() succeeds; Open while in use; Closed once logged out by the
    // closing steps; Ended when the program ends at once, without them.
    enum class Stage { NotOpen, Open, Closed, Ended };

    DiaryData& m_data;
    std::unique_ptr<DiarySession> m_session;
    ClashChecks m_clash;
    JobClashMarks m_marks;  // the row being shown
    Stage m_stage = Stage::NotOpen;
    DayNotes m_notes;

    std::unique_ptr<ui::ViewListSource> m_daySource;
    std::unique_ptr<ui::ViewListSource> m_absSource;
    ui::ListPane* m_dayPane = nullptr;
    ui::ListPane* m_absPane = nullptr;

    QWidget* m_topArea = nullptr;
    QWidget* m_buttonRow = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_clashRegion = nullptr;
    QLabel* m_dateText = nullptr;
    QDateEdit* m_dateEdit = nullptr;
    QCheckBox* m_fullyBooked = nullptr;
    QCheckBox* m_storageOnly = nullptr;
    ColouredTabBar* m_tabs = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QMenu* m_securityMenu = nullptr;
    QMenu* m_dataMenu = nullptr;
    QMenu* m_reportsMenu = nullptr;
    QAction* m_backupAction = nullptr;
    QAction* m_testDataAction = nullptr;
    QAction* m_companyAction = nullptr;
    std::unique_ptr<QPrinter> m_printer;  // the printer set-up the reports start from

    TickBoxOptions m_ticks;
    int m_dateColour = -1;
    int m_titleColour = -1;
    quint32 m_rights = 0;
    bool m_narrow = false;
    bool m_fullScreen = false;
    bool m_updatingDate = false;
    bool m_ordersSet = false;
    QString m_designedLayout;
    QString m_userLayout;
    bool m_userLayoutShown = true;
};

}  // namespace hal::app
