#pragma once
// One list as a plain widget that any window places in its layouts, as often as it needs
// lists: the page of rows over a paged list, the table view and its model, the scroll bar that
// moves the page, the list's keys and wheel, column captions and layouts, column-header sorting
// and its memory, and the rights of a secured list. What the rows mean (buttons, forms,
// questions) stays with the window, which hears of activations, the context menu, its own
// keys and new rights through the hooks below.
#include "ui/PagedList.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QScrollBar;
class QTableView;

namespace hal::ui {

// The rows of the page as a table model: display values and each cell's colours, the
// selected ones included.
class ListModel : public QAbstractTableModel {
public:
    // A cell's own colours when it is selected (invalid where it has none: the highlight).
    static constexpr int SelectedForegroundRole = Qt::UserRole + 1;
    static constexpr int SelectedBackgroundRole = Qt::UserRole + 2;

    explicit ListModel(PagedList& list, QObject* parent = nullptr);
    void setHeaders(const QStringList& headers);
    // Call after the page changed.
    void refresh();
    // Shades every second screen row where a cell keeps the normal background. For lists with
    // a formatRow of their own: the default row format shades in the paged list.
    void setShading(bool on) { m_shade = on; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PagedList& m_list;
    QStringList m_headers;
    int m_rows = 0;
    bool m_shade = false;
};

class ListPane : public QWidget {
public:
    explicit ListPane(ListSource& source, QWidget* parent = nullptr);
    ~ListPane() override;

    PagedList& list() { return m_list; }
    ListModel& model() { return *m_model; }
    QTableView* view() const { return m_view; }
    QScrollBar* scrollBar() const { return m_scroll; }

    // Columns showing fields of the source (the default row format); their field names name
    // them in column layouts.
    void setColumns(const QStringList& headers, const std::vector<int>& fields);
    // Columns whose values a formatRow of the list builds; `names` name them in layouts.
    void setColumns(const QStringList& headers, const QStringList& names);
    QString columnHeader(int column) const;
    QString columnName(int column) const { return m_names.value(column); }
    // Sets a column's width as designed, widened where its caption would not fit.
    void setDesignedWidth(int column, int width);

    // Column layout as text: "name:width" for each column in the order shown, joined by ",".
    // Applying a layout puts the columns it names first, in its order, with its widths, and
    // ignores names it does not know. A layout kept from before columns had names, with
    // column numbers instead ("3:120"), applies the same way.
    QString columnLayout() const;
    void applyColumnLayout(const QString& layout);

    // Rows of a page: their height, and as many as the view shows at this height (at least
    // `minimum`).
    void setRowHeight(int pixels);
    void fitPage(int minimum = 1);

    // Shows the page as the paged list holds it: rows, highlight, scroll bar.
    void showPage();
    // Up, Down, Page Up, Page Down, Home and End move the list; false for other keys.
    bool pageKey(int key);
    // Printable keys jump with the step locator (on by default).
    bool stepLocator = true;

    // A list on a tab page: while hidden it is not filled (unless activeInvisible) but marked
    // for refresh, and filled when shown again.
    bool activeInvisible = false;
    void setTabVisible(bool visible);

    // Column-header sorting: a click sorts by that column (Ctrl+click adds it to the order, a
    // second click turns its direction); excluded columns go back to the order's own. The
    // order is remembered under "SortHeader_" + `controlNumber`, in the INI file `iniPath`
    // (empty: the program's settings file) in section `section`, or among the machine settings.
    enum class SortMemory { IniFile, MachineSettings };
    void enableHeaderSort(const QString& section, int controlNumber, SortMemory where = SortMemory::IniFile,
                          const QString& iniPath = {});
    std::vector<int> excludedSortColumns;
    void sortByColumn(int column, bool add = false);
    // Reads the remembered order and puts it in force, as far as its columns are still shown.
    void restoreHeaderSort();
    // The order as "+UPPER(field),-UPPER(field)"; empty for the order's own.
    QString headerSortOrder() const;

    // A secured list: the rights of `accessItem` are asked again when the window regains
    // focus; Ctrl+F8 opens the rights editor with `rightsList`. Empty: not secured.
    QString accessItem;
    QString rightsList;
    quint32 rights() const { return m_rights; }
    void applyRights();

    // Hooks for the window holding the pane.
    std::function<void()> activated;                   // a row double-clicked (it is highlighted)
    std::function<void(const QPoint& global)> contextMenu;  // right click or the Menu key
    std::function<bool(QKeyEvent*)> keyPressed;        // keys of the window's own, asked first
    std::function<void(quint32 rights)> rightsApplied;
    std::function<void()> pageShown;                   // after every showPage()

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showHeaders();
    void applyHeaderSort(bool save);
    void scrollAction(int action);
    QString sortEntry() const;

    PagedList m_list;
    ListModel* m_model;
    QTableView* m_view;
    QScrollBar* m_scroll;
    QStringList m_headers;
    QStringList m_names;
    int m_rowHeight = 0;
    struct SortColumn {
        int column;
        bool descending;
    };
    std::vector<SortColumn> m_headerSort;
    int m_sortControl = 0;  // 0: header sorting off
    SortMemory m_sortMemory = SortMemory::IniFile;
    QString m_sortIni;
    QString m_sortSection;
    quint32 m_rights = 0xffffffff;
    bool m_updating = false;
};

}  // namespace hal::ui
