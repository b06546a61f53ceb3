/*
 * Drives one list widget over a paged list. ListModel presents the current page of PagedList rows
 * to a QTableView. ListPane turns keys, the wheel, clicks and its own scroll bar into moves of the
 * paged list, and showPage() then resets the model, selects the current choice and places the
 * thumb. Column captions get sort marks in showHeaders(). Header clicks build a field order that
 * goes to the source and is stored in an INI file or among the machine settings. Rights are asked
 * of the access check again each time the window activates.
 */
#include "ui/ListPane.h"

#include "platform/MachineSettings.h"
#include "ui/AccessCheck.h"
#include "ui/ListDelegates.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>

namespace hal::ui {

namespace {
// Where the scroll bar rests when the order has no thumb step object: in the middle, so that
// clicks above and below it page up and down.
constexpr int kRestingThumb = 50;
}  // namespace

ListModel::ListModel(PagedList& list, QObject* parent) : QAbstractTableModel(parent), m_list(list) {}

void ListModel::setHeaders(const QStringList& headers)
{
    // A reset is needed because the column count changes; the row count is read in the same reset
    // so the view sees a consistent page.
    beginResetModel();
    m_headers = headers;
    m_rows = int(m_list.rows().size());
    endResetModel();
}

void ListModel::refresh()
{
    // The page is replaced as a whole: one reset tells the view.
    beginResetModel();
    // m_rows is the row count the view was last told.
    m_rows = int(m_list.rows().size());
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }
int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    // data() checks both the cached count and the list's current size, so a page that shrank
    // before refresh() returns nothing for the missing rows.
    if (!index.isValid() || index.row() >= m_rows || index.row() >= int(m_list.rows().size()))
        return {};
    const ListRow& row = m_list.rows()[size_t(index.row())];
    const int c = index.column();
    // A row may carry fewer colour entries than there are columns; missing ones fall back to a
    // default-constructed CellColours.
    const CellColours colours = c < int(row.colours.size()) ? row.colours[size_t(c)] : CellColours{};
    // A negative colour means none: the invalid variant leaves the view's own colour.
    auto colour = [](int value) { return value >= 0 ? QVariant(colourFromBgr(value)) : QVariant(); };
    switch (role) {
    case Qt::DisplayRole: return row.values.value(c);
    case Qt::ForegroundRole: return colour(colours.foreground);
    case Qt::BackgroundRole:
        // Shading applies only to cells without a background of their own, on odd model rows. Row
        // index 1, the second screen row, is shaded; row 0 is not.
        if (colours.background < 0 && m_shade && index.row() % 2 == 1)
            return colourFromBgr(kAlternateRowColour);
        return colour(colours.background);
    case SelectedForegroundRole: return colour(colours.selectedForeground);
    case SelectedBackgroundRole: return colour(colours.selectedBackground);
    case Qt::ToolTipRole: {
        // A cell's own tip wins over the row's tip; with neither, no tooltip is shown.
        const QString tip = row.cellTips.value(c).isEmpty() ? row.toolTip : row.cellTips.value(c);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default: return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal captions come from m_headers; everything else is left to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

ListPane::ListPane(ListSource& source, QWidget* parent) : QWidget(parent), m_list(source)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("List"));
    m_model = new ListModel(m_list, this);
    m_view->setModel(m_model);
    // Lets selected rows show their own selected colours.
    m_view->setItemDelegate(new SelectedColourDelegate(m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view's own bar is hidden because the view holds only one page; m_scroll takes its place.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    QHeaderView* header = m_view->horizontalHeader();
    // A caption wider than its column loses its end, never its beginning.
    header->setTextElideMode(Qt::ElideRight);
    // Header clicks stay off until enableHeaderSort() turns them on.
    header->setSectionsClickable(false);
    // The view itself receives keys; its viewport receives mouse and wheel events.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    // The view holds one page only: this bar moves the page, as the keys do.
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(QStringLiteral("Scroll"));
    // A fixed 0..100 range, with the thumb at rest in the middle unless the order's thumb follows
    // the list.
    m_scroll->setRange(0, 100);
    m_scroll->setValue(kRestingThumb);
    m_scroll->installEventFilter(this);
    layout->addWidget(m_view);
    layout->addWidget(m_scroll);

    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { sortByColumn(column, QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(m_scroll, &QScrollBar::actionTriggered, this, [this](int action) { scrollAction(action); });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // Choices are 1-based while model rows are 0-based.
        m_list.setChoice(i.row() + 1);
        showPage();
    });
}

ListPane::~ListPane() = default;

void ListPane::setColumns(const QStringList& headers, const std::vector<int>& fields)
{
    // Column names come from the source definition's field names, in the order of `fields`.
    m_list.displayFields = fields;
    m_names.clear();
    for (int f : fields)
        m_names << m_list.source().def().fields[size_t(f)].name;
    m_headers = headers;
    showHeaders();
}

void ListPane::setColumns(const QStringList& headers, const QStringList& names)
{
    // displayFields is not touched here, so header sorting, which maps columns through
    // displayFields, sees only what an earlier call set.
    m_names = names;
    m_headers = headers;
    showHeaders();
}

QString ListPane::columnHeader(int column) const
{
    // Returns the caption as shown, sort mark included.
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void ListPane::setDesignedWidth(int column, int width)
{
    // The header's own measure of the caption, margins and sort mark included, in its font.
    m_view->setColumnWidth(column, std::max(width, m_view->horizontalHeader()->sectionSizeHint(column)));
}

void ListPane::showHeaders()
{
    // Captions "Name" and "Town" sorted by Town descending show "Town[-]". Sorted by Name, then
    // Town descending, they show "Name[+1]" and "Town[-2]".
    QStringList shown = m_headers;
    for (size_t i = 0; i < m_headerSort.size(); ++i) {
        const SortColumn& c = m_headerSort[i];
        // Sort entries pointing past the captions get no mark.
        if (c.column < 0 || c.column >= shown.size())
            continue;
        QString mark = QStringLiteral("[") + (c.descending ? QLatin1Char('-') : QLatin1Char('+'));
        if (m_headerSort.size() > 1)
            mark += QString::number(i + 1);
        shown[c.column] += mark + QLatin1Char(']');
    }
    m_model->setHeaders(shown);
}

// ---- Column layouts -------------------------------------------------------------------------

QString ListPane::columnLayout() const
{
    // Walks columns in their on-screen order; a column without a name is stored by its logical
    // number, as in "Name:120,3:80".
    QStringList parts;
    const QHeaderView* h = m_view->horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        const QString name = m_names.value(logical);
        parts << (name.isEmpty() ? QString::number(logical) : name) + QLatin1Char(':')
                     + QString::number(h->sectionSize(logical));
    }
    return parts.join(QLatin1Char(','));
}

void ListPane::applyColumnLayout(const QString& layout)
{
    // An all-digit name is read as a column number.
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    QHeaderView* h = m_view->horizontalHeader();
    int place = 0;
    for (const QString& part : layout.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The last colon splits name from width. A part with no colon, or with nothing before it,
        // is skipped.
        const int colon = part.lastIndexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString name = part.left(colon).trimmed();
        bool ok = false;
        // A missing or non-positive width still moves the column but leaves its size as it is.
        const int width = part.mid(colon + 1).trimmed().toInt(&ok);
        int column = -1;
        if (number.match(name).hasMatch()) {
            column = name.toInt();  // a layout stored by column number
        } else {
            // The search does not stop at a match, so with duplicate names the last column of that
            // name is taken.
            for (int c = 0; c < int(m_names.size()); ++c)
                if (m_names[c].compare(name, Qt::CaseInsensitive) == 0)
                    column = c;
        }
        // `place` counts the columns already placed. In "Town:80,Name:120,Town:90", Town moves to
        // 0 and Name to 1; the second Town is at visual 0, below place 2, and is skipped.
        if (column < 0 || column >= h->count() || h->visualIndex(column) < place)
            continue;  // unknown, or placed already by an earlier part
        h->moveSection(h->visualIndex(column), place++);
        if (ok && width > 0)
            h->resizeSection(column, width);
    }
}

// ---- The page -------------------------------------------------------------------------------

void ListPane::setRowHeight(int pixels)
{
    // Remembered so fitPage() measures with this height.
    m_rowHeight = pixels;
    m_view->verticalHeader()->setDefaultSectionSize(pixels);
}

void ListPane::fitPage(int minimum)
{
    // Before setRowHeight() has been called, the header's default row height is used.
    const int row = m_rowHeight > 0 ? m_rowHeight : m_view->verticalHeader()->defaultSectionSize();
    // A viewport of 300 pixels with 20-pixel rows gives a page of 15 rows, or `minimum` if that is
    // larger; max(1, row) keeps the division away from zero.
    m_list.lastItems = std::max(minimum, m_view->viewport()->height() / std::max(1, row));
}

void ListPane::showPage()
{
    // scrollAction() ignores the bar while this flag is set, so placing the thumb here cannot move
    // the list again.
    m_updating = true;
    m_model->refresh();
    // A choice of 0 means no row is highlighted.
    if (m_list.currentChoice() > 0)
        m_view->selectRow(m_list.currentChoice() - 1);
    // The thumb follows the list only when the order has a thumb and the source has a free field.
    // Otherwise it returns to the middle, so clicks above and below it keep paging.
    const bool thumbFollows = m_list.order().thumb && m_list.source().freeField() >= 0;
    m_scroll->setValue(thumbFollows ? m_list.thumbPosition() : kRestingThumb);
    m_updating = false;
    if (pageShown)
        pageShown();
}

bool ListPane::pageKey(int key)
{
    switch (key) {
    case Qt::Key_Up: m_list.up(); break;
    case Qt::Key_Down: m_list.down(); break;
    case Qt::Key_PageUp: m_list.pageUp(); break;
    case Qt::Key_PageDown: m_list.pageDown(); break;
    case Qt::Key_Home: m_list.top(); break;
    case Qt::Key_End: m_list.bottom(); break;
    // Other keys are left for the caller to handle.
    default: return false;
    }
    showPage();
    return true;
}

void ListPane::scrollAction(int action)
{
    if (m_updating)
        return;
    switch (action) {
    // Arrow clicks move one row, clicks in the trough move a page, and the ends jump to the top or
    // the bottom.
    case QAbstractSlider::SliderSingleStepAdd: pageKey(Qt::Key_Down); break;
    case QAbstractSlider::SliderSingleStepSub: pageKey(Qt::Key_Up); break;
    case QAbstractSlider::SliderPageStepAdd: pageKey(Qt::Key_PageDown); break;
    case QAbstractSlider::SliderPageStepSub: pageKey(Qt::Key_PageUp); break;
    case QAbstractSlider::SliderToMinimum: pageKey(Qt::Key_Home); break;
    case QAbstractSlider::SliderToMaximum: pageKey(Qt::Key_End); break;
    case QAbstractSlider::SliderMove:
        // A drag hands the slider position, 0..100, to the list, which finds the matching place.
        m_list.thumb(m_scroll->sliderPosition());
        showPage();
        break;
    default: break;
    }
}

void ListPane::setTabVisible(bool visible)
{
    // A hidden pane fills only with activeInvisible. When a refresh was marked while the pane was
    // hidden, showing it reloads the list and redraws the page.
    m_list.canFill = visible || activeInvisible;
    if (m_list.canFill && m_list.needRefresh) {
        m_list.resetFromList();
        showPage();
    }
}

// ---- Column-header sorting ------------------------------------------------------------------

void ListPane::enableHeaderSort(const QString& section, int controlNumber, SortMemory where, const QString& iniPath)
{
    // A control number of 0 keeps sorting off: sortByColumn() and restoreHeaderSort() return at
    // once.
    m_sortSection = section;
    m_sortControl = controlNumber;
    m_sortMemory = where;
    m_sortIni = iniPath;
    m_view->horizontalHeader()->setSectionsClickable(true);
}

QString ListPane::sortEntry() const { return QStringLiteral("SortHeader_") + QString::number(m_sortControl); }

QString ListPane::headerSortOrder() const
{
    QStringList parts;
    for (const SortColumn& c : m_headerSort) {
        // Each entry is written as "+UPPER(name)" or "-UPPER(name)", using the field behind the
        // column.
        const int field = m_list.displayFields.at(size_t(c.column));
        parts << (c.descending ? QStringLiteral("-UPPER(") : QStringLiteral("+UPPER(")) + m_list.source().def().fields[size_t(field)].name
                     + QLatin1Char(')');
    }
    return parts.join(QLatin1Char(','));
}

void ListPane::sortByColumn(int column, bool add)
{
    // Only columns that map to a display field can be sorted.
    if (m_sortControl == 0 || column < 0 || column >= int(m_list.displayFields.size()))
        return;
    // An excluded column clears the header order, which hands sorting back to the order's own.
    if (std::find(excludedSortColumns.begin(), excludedSortColumns.end(), column) != excludedSortColumns.end()) {
        m_headerSort.clear();
    } else {
        auto it = std::find_if(m_headerSort.begin(), m_headerSort.end(), [&](const SortColumn& c) { return c.column == column; });
        // With Ctrl, a column already in the order turns its direction and a new one is appended
        // ascending. A plain click on the only sort column turns its direction; otherwise the
        // order becomes that column ascending. For example, [Name+, Town-] becomes [Town+] after a
        // plain click on Town.
        if (add) {
            if (it != m_headerSort.end())
                it->descending = !it->descending;
            else
                m_headerSort.push_back({column, false});
        } else if (m_headerSort.size() == 1 && it != m_headerSort.end()) {
            it->descending = !it->descending;
        } else {
            m_headerSort = {{column, false}};
        }
    }
    // The order is saved, then the list is refilled from its buffer so the page follows the new
    // order.
    applyHeaderSort(true);
    m_list.resetFromBuffer();
    showPage();
}

void ListPane::restoreHeaderSort()
{
    if (m_sortControl == 0)
        return;
    QString saved;
    if (m_sortMemory == SortMemory::MachineSettings) {
        saved = platform::MachineSettings::read(sortEntry());
    } else {
        const platform::IniFile ini = m_sortIni.isEmpty() ? programSettings() : platform::IniFile(m_sortIni);
        saved = ini.read(m_sortSection, sortEntry());
    }
    m_headerSort.clear();
    // Accepts entries such as " - upper( Town ) ": a sign, then UPPER in any case, then the field
    // name.
    static const QRegularExpression part(QStringLiteral("^\\s*([+-])\\s*UPPER\\(\\s*([^)]*?)\\s*\\)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& text : saved.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = part.match(text);
        if (!m.hasMatch())
            continue;
        // A name is matched against the shown columns. A field no longer shown is dropped; a field
        // shown in two columns adds both.
        for (size_t c = 0; c < m_list.displayFields.size(); ++c)
            if (m_list.source().def().fields[size_t(m_list.displayFields[c])].name.compare(m.captured(2), Qt::CaseInsensitive) == 0)
                m_headerSort.push_back({int(c), m.captured(1) == QStringLiteral("-")});
    }
    // The restored order is put in force but not written back.
    applyHeaderSort(false);
}

void ListPane::applyHeaderSort(bool save)
{
    // Maps each sorted column to its display field and direction.
    store::Order order;
    for (const SortColumn& c : m_headerSort)
        order.push_back({m_list.displayFields[size_t(c.column)], c.descending, false});
    m_list.source().setFieldOrder(order);
    showHeaders();
    // A restore passes false, so only a user's click writes the order out.
    if (!save)
        return;
    if (m_sortMemory == SortMemory::MachineSettings) {
        platform::MachineSettings::write(sortEntry(), headerSortOrder());
    } else {
        platform::IniFile ini = m_sortIni.isEmpty() ? programSettings() : platform::IniFile(m_sortIni);
        ini.write(m_sortSection, sortEntry(), headerSortOrder());
    }
}

// ---- Rights ---------------------------------------------------------------------------------

void ListPane::applyRights()
{
    // Without an access check, or without an access item, the previous rights stay in force; they
    // start with all bits set.
    if (!accessItem.isEmpty())
        if (AccessCheck* check = accessCheck())
            m_rights = check->allowed(accessItem);
    if (rightsApplied)
        rightsApplied(m_rights);
}

bool ListPane::event(QEvent* event)
{
    // The rights may have changed in another window meanwhile.
    if (event->type() == QEvent::WindowActivate && !accessItem.isEmpty())
        applyRights();
    return QWidget::event(event);
}

// ---- Mouse, wheel and keys ------------------------------------------------------------------

bool ListPane::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed on the view, its viewport and the scroll bar.
    const bool onView = watched == m_view || watched == m_view->viewport();
    if (event->type() == QEvent::Wheel && (onView || watched == m_scroll)) {
        // One row a notch; a sideways wheel scrolls the columns as usual.
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A purely sideways wheel is not consumed, so the view scrolls its columns.
        if (dy == 0)
            return false;
        // Each wheel event moves one row, whatever the size of its delta.
        pageKey(dy > 0 ? Qt::Key_Up : Qt::Key_Down);
        return true;
    }
    // Handled only when a window hooked `activated`. A double-click on empty space still calls it,
    // with the choice unchanged.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick && activated) {
        const QModelIndex i = m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (i.isValid())
            m_list.setChoice(i.row() + 1);
        activated();
        return true;
    }
    // A right click first highlights the row under the pointer, then opens the menu at the
    // pointer.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease && contextMenu
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex i = m_view->indexAt(at);
        if (i.isValid()) {
            m_list.setChoice(i.row() + 1);
            showPage();
        }
        contextMenu(m_view->viewport()->mapToGlobal(at));
        return true;
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad modifier is ignored, so keypad keys match the same tests as the main keys.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        // The window's own keys come first; a true result consumes the key.
        if (keyPressed && keyPressed(key))
            return true;
        // Ctrl+F8 is consumed on a secured list even when there is no access check to open.
        if (key->key() == Qt::Key_F8 && mods == Qt::ControlModifier && !accessItem.isEmpty()) {
            if (AccessCheck* check = accessCheck())
                check->setAccess(accessItem, rightsList);
            return true;
        }
        if (key->key() == Qt::Key_Menu && contextMenu) {
            // The Menu key opens the menu at the top-left corner of the list.
            contextMenu(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
            return true;
        }
        if (pageKey(key->key()))
            return true;
        // Only the first character of a printable key without Ctrl reaches the locator.
        if (stepLocator && !key->text().isEmpty() && key->text()[0].isPrint() && !(mods & Qt::ControlModifier)) {
            m_list.locate(key->text()[0]);
            showPage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace hal::ui
