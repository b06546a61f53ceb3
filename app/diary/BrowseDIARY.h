#pragma once
// The main diary window: one day at a time, its jobs by type, the drivers absent that day, the
// day's note and fully-booked mark, the clash warning, and the menu of the program. Opening it
// logs the user in and brings the data up to date; closing it logs out and offers a backup.
#include "diary/ClashChecks.h"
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
class QScrollBar;
class QTableView;

namespace hal::ui {
class ViewListSource;
}

namespace hal::app {

class DiaryData;
class DayListModel;
class ColouredTabBar;

class BrowseDIARY : public QMainWindow {
public:
    // Tab indices of the type tabs.
    enum Tab { TabAll, TabBoxRuns, TabPackUps, TabRemovals, TabUser1, TabUser2, TabUser3, TabClashes, TabCount };
    // The rights of "Diary Window", as bits.
    enum Right : quint32 { RightAccess = 1, RightChange = 2, RightView = 4, RightBackup = 8, RightSecurity = 16 };
    // Columns of the day list. The twenty tick boxes are drawn in one column as four rows of
    // five cells; each cell's caption and colours come from one of twenty hidden columns from
    // FirstTickBox, in the order the grid shows them.
    enum Column {
        ColType, ColCustomer, ColPhone, ColLoading, ColUnloading, ColVolume, ColStorage, ColReference,
        ColInstruction, ColTickBoxes, FirstTickBox, ColDepotSite = FirstTickBox + 20, ColTruck1, ColTruck2, ColTruck3,
        ColDriver1, ColDriver2, ColDriver3, ColDriversInformed, ColCrewInformed, ColCrew, ColumnCount
    };
    // Box numbers in the order of the tick-box cells (four rows of five).
    static const std::array<int, 20>& tickBoxOrder();

    explicit BrowseDIARY(DiaryData& data, QWidget* parent = nullptr);
    ~BrowseDIARY() override;

    // Logs in, prepares the data and builds the window; false when the window must close at
    // once (login failed or refused, no access, tables unusable): the program then ends.
    bool openWindow();
    bool built() const { return m_built; }
    DiarySession& session() { return *m_session; }

    // The job form and the absence form (set by the program; without one the buttons stay
    // disabled). They return the response of the request.
    std::function<ui::Response(ui::Request)> jobForm;
    std::function<ui::Response(ui::Request)> absenceForm;
    // Ends the program at once, without the closing steps (backup hand-off, reset widths).
    std::function<void()> endProgram;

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

    // The exit question, the backup hand-off, the column-width reset and test data.
    void backupRestore();
    void resetColumnWidths();
    void toggleLayout();  // Ctrl+F12
    void showDebugMenu(); // Alt+Shift+D
    int addTestData(int jobs = 200);
    void toggleFullScreen();
    void toggleNarrowLines();

    // For tests and the screenshot script.
    ui::PagedList& dayRows() { return *m_dayList; }
    ui::PagedList& absenceRows() { return *m_absList; }
    QTableView* dayView() const { return m_dayView; }
    QTableView* absenceView() const { return m_absView; }
    QTabBar* typeTabs() const;
    QCheckBox* fullyBookedBox() const { return m_fullyBooked; }
    QCheckBox* storageOnlyBox() const { return m_storageOnly; }
    QPlainTextEdit* noteBox() const { return m_note; }
    QLabel* dateBox() const { return m_dateText; }
    QLabel* titleBox() const { return m_title; }
    QWidget* clashRegion() const { return m_clashRegion; }
    QPushButton* button(const QString& objectName) const;
    QAction* action(const QString& objectName) const;
    int dateBoxColour() const { return m_dateColour; }
    int titleBoxColour() const { return m_titleColour; }
    const ClashChecks& clashChecks() const { return m_clash; }
    QString columnLayout() const;
    void applyColumnLayout(const QString& layout);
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
    void showPages();
    void formatDayRow(ui::ListRow& row);
    ui::RecordVerdict validateDayRow();
    void formatAbsenceRow(ui::ListRow& row);
    void callJobForm(ui::Request request, bool copy = false);
    void callAbsenceForm(ui::Request request);
    // After a job-day was deleted: the whole job or just that day, when other days remain.
    void offerWholeJobDelete(const QString& blockId);
    void shutdown();
    void fitPages();
    void pageKey(ui::PagedList& list, int key);
    void openCalendar();
    void writeLayouts();

    DiaryData& m_data;
    std::unique_ptr<DiarySession> m_session;
    ClashChecks m_clash;
    JobClashMarks m_marks;  // the row being shown
    bool m_built = false;
    bool m_ended = false;
    bool m_shutDown = false;

    std::unique_ptr<ui::ViewListSource> m_daySource;
    std::unique_ptr<ui::ViewListSource> m_absSource;
    std::unique_ptr<ui::PagedList> m_dayList;
    std::unique_ptr<ui::PagedList> m_absList;
    DayListModel* m_dayModel = nullptr;
    DayListModel* m_absModel = nullptr;

    QWidget* m_topArea = nullptr;
    QWidget* m_buttonRow = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_clashRegion = nullptr;
    QLabel* m_dateText = nullptr;
    QDateEdit* m_dateEdit = nullptr;
    QCheckBox* m_fullyBooked = nullptr;
    QCheckBox* m_storageOnly = nullptr;
    QTableView* m_dayView = nullptr;
    QTableView* m_absView = nullptr;
    QScrollBar* m_dayScroll = nullptr;
    ColouredTabBar* m_tabs = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QMenu* m_securityMenu = nullptr;
    QAction* m_backupAction = nullptr;
    QAction* m_testDataAction = nullptr;
    QAction* m_companyAction = nullptr;
    std::unique_ptr<QPrinter> m_printer;  // the printer set-up the reports start from

    std::array<QString, 20> m_tickShort;
    std::array<bool, 20> m_tickRequired{};
    QString m_storedNote;
    bool m_storedFullyBooked = false;
    int m_noteDate = 0;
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
