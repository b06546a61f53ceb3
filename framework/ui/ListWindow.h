#pragma once
// The list window every browse stands on: a page of rows over a paged list, one tab per sort
// order, the action buttons and the popup menu that mirrors them, the list's keys, select
// mode, access gating and window placement.
#include "ui/PagedList.h"
#include "ui/Requests.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>

class QMenu;
class QPushButton;
class QScrollBar;
class QTabBar;
class QTableView;

namespace hal::ui {

// The rows of the page as a table model: display values, per-cell colours.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(PagedList& list, QObject* parent = nullptr);
    void setHeaders(const QStringList& headers);
    // Call after the page changed.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PagedList& m_list;
    QStringList m_headers;
    int m_rows = 0;
};

class ListWindow : public QDialog {
public:
    // `procedure` names the window (placement, messages); `accessItem` and `rightsList` make
    // it a secured window (empty: not secured).
    ListWindow(const QString& procedure, ListSource& source, QWidget* parent = nullptr);
    ~ListWindow() override;

    PagedList& list() { return m_list; }
    ListModel& model() { return *m_model; }
    QTableView* view() const { return m_view; }
    QScrollBar* thumbBar() const { return m_thumb; }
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

    // Column-header sorting: a click sorts by that column (Ctrl+click adds it to the order, a
    // second click turns its direction); excluded columns go back to the tab's order. The order
    // is remembered under "SortHeader_" + `controlNumber`, in the INI file `iniPath` (empty:
    // the program's settings file, section = the procedure name) or among the machine settings.
    enum class SortMemory { IniFile, MachineSettings };
    void enableHeaderSort(int controlNumber, SortMemory where = SortMemory::IniFile, const QString& iniPath = {});
    std::vector<int> excludedSortColumns;
    void sortByColumn(int column, bool add = false);
    // The order as "+UPPER(field),-UPPER(field)"; empty for the tab's own order.
    QString headerSortOrder() const;
    QString columnHeader(int column) const { return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); }

    // Column layout as text: each column's width in the order shown, "field:width" joined by
    // ",". Applying a layout ignores columns it does not name.
    QString columnLayout() const;
    void applyColumnLayout(const QString& layout);

    // A list on a tab page: while hidden it is not filled (unless ACTIVEINVISIBLE) but marked
    // for refresh, and filled when shown again.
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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void showPage();
    void onTab(int index);

    QString m_procedure;
    PagedList m_list;
    ListModel* m_model;
    QTableView* m_view;
    QScrollBar* m_thumb;
    QTabBar* m_tabs;
    QMenu* m_popup;
    QPushButton* m_insert;
    QPushButton* m_change;
    QPushButton* m_delete;
    QPushButton* m_viewButton;
    QPushButton* m_select;
    QPushButton* m_close;
    void applyHeaderSort(bool save);
    void showHeaders();
    std::vector<SortOrder> m_orders;
    QStringList m_headers;
    struct SortColumn {
        int column;
        bool descending;
    };
    std::vector<SortColumn> m_headerSort;
    int m_sortControl = 0;  // 0: header sorting off
    SortMemory m_sortMemory = SortMemory::IniFile;
    QString m_sortIni;
    Request m_request = Request::None;
    Response m_response = Response::Cancelled;
    store::Record m_saved;  // the buffer when a selecting list opened
    quint32 m_rights = 0xffffffff;
    bool m_updating = false;
};

}  // namespace hal::ui
