#pragma once
// The list window every browse stands on: one list pane, one tab per sort order, the action
// buttons and the popup menu that mirrors them, the keys that press them, select mode, access
// gating and window placement.
#include "ui/ListPane.h"
#include "ui/Requests.h"

#include <QDialog>
#include <functional>

class QMenu;
class QPushButton;
class QKeyEvent;
class QScrollBar;
class QTabBar;
class QTableView;

namespace hal::ui {

class ListWindow : public QDialog {
public:
    // `procedure` names the window (placement, messages); `accessItem` and `rightsList` make
    // it a secured window (empty: not secured).
    ListWindow(const QString& procedure, ListSource& source, QWidget* parent = nullptr);
    ~ListWindow() override;

    ListPane& pane() { return *m_pane; }
    PagedList& list() { return m_pane->list(); }
    ListModel& model() { return m_pane->model(); }
    QTableView* view() const { return m_pane->view(); }
    QScrollBar* thumbBar() const { return m_pane->scrollBar(); }
    QTabBar* tabs() const { return m_tabs; }
    QMenu* popup() const { return m_popup; }
    QPushButton* button(Request action) const;  // Insert, Change, Delete, View, Select
    QPushButton* closeButton() const { return m_close; }

    // Set up before run().
    void addSortOrder(const SortOrder& order);
    void setColumns(const QStringList& headers, const std::vector<int>& fields);
    QString accessItem;
    QString rightsList;
    // Calls the form for a request and returns its response; the list has put the request in
    // the global request and the record in the buffer.
    std::function<Response(Request)> callForm;
    // Chooses the sort order when the tab changes (default: the tab's own).
    std::function<void(int tab)> tabChanged;

    // Begin at the record in the buffer rather than at the top (STARTATCURRENT).
    bool startAtCurrent = false;

    // Column-header sorting as the pane does it, remembered in the section of the procedure
    // name when in the INI file.
    using SortMemory = ListPane::SortMemory;
    void enableHeaderSort(int controlNumber, SortMemory where = SortMemory::IniFile, const QString& iniPath = {});
    std::vector<int> excludedSortColumns;
    void sortByColumn(int column, bool add = false);
    QString headerSortOrder() const { return m_pane->headerSortOrder(); }
    QString columnHeader(int column) const { return m_pane->columnHeader(column); }

    // Column layouts as the pane writes and reads them.
    QString columnLayout() const { return m_pane->columnLayout(); }
    void applyColumnLayout(const QString& layout) { m_pane->applyColumnLayout(layout); }

    // A list on a tab page (see ListPane).
    bool activeInvisible = false;
    void setTabVisible(bool visible);

    // Reads the request, checks access, fills, runs, stores the response for the caller.
    Response run();
    // The steps of run(): false when the window must not open.
    bool initialise();
    Request request() const { return m_request; }
    Response response() const { return m_response; }

    // Button actions.
    void ask(Request action);
    void selectRecord();
    void closeWindow();
    // Asks the rights again (on regaining focus).
    void applyRights();

protected:
    void done(int result) override;

private:
    // The settings above as the pane needs them.
    void passSettings();
    bool windowKey(QKeyEvent* key);
    void showRights(quint32 rights);
    void onTab(int index);

    QString m_procedure;
    ListPane* m_pane;
    QTabBar* m_tabs;
    QMenu* m_popup;
    QPushButton* m_insert;
    QPushButton* m_change;
    QPushButton* m_delete;
    QPushButton* m_viewButton;
    QPushButton* m_select;
    QPushButton* m_close;
    std::vector<SortOrder> m_orders;
    Request m_request = Request::None;
    Response m_response = Response::Cancelled;
    store::Record m_saved;  // the buffer when a selecting list opened
    bool m_updating = false;
};

}  // namespace hal::ui
