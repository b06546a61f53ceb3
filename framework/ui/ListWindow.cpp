#include "ui/ListWindow.h"

#include "errors/ErrorManager.h"
#include "errors/Presenter.h"
#include "ui/AccessCheck.h"
#include "platform/MachineSettings.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <algorithm>
#include <QColor>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace hal::ui {

namespace {
QVariant colour(int value)
{
    if (value < 0)
        return {};
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}
}  // namespace

ListModel::ListModel(PagedList& list, QObject* parent) : QAbstractTableModel(parent), m_list(list) {}

void ListModel::setHeaders(const QStringList& headers)
{
    beginResetModel();
    m_headers = headers;
    m_rows = int(m_list.rows().size());
    endResetModel();
}

void ListModel::refresh()
{
    // The page is replaced as a whole: one reset tells the view.
    beginResetModel();
    m_rows = int(m_list.rows().size());
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }
int ListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_headers.size()); }

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.row() >= int(m_list.rows().size()))
        return {};
    const ListRow& row = m_list.rows()[index.row()];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole: return row.values.value(c);
    case Qt::ForegroundRole: return c < int(row.colours.size()) ? colour(row.colours[c].foreground) : QVariant();
    case Qt::BackgroundRole: return c < int(row.colours.size()) ? colour(row.colours[c].background) : QVariant();
    default: return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

ListWindow::ListWindow(const QString& procedure, ListSource& source, QWidget* parent)
    : QDialog(parent), m_procedure(procedure), m_list(source), m_saved(source.rec())
{
    setObjectName(procedure);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    layout->addWidget(m_tabs);
    auto* listRow = new QHBoxLayout;
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("List"));
    m_model = new ListModel(m_list, this);
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_thumb = new QScrollBar(Qt::Vertical, this);
    m_thumb->setRange(0, 100);
    listRow->addWidget(m_view);
    listRow->addWidget(m_thumb);
    layout->addLayout(listRow);
    auto* buttons = new QHBoxLayout;
    auto makeButton = [&](const QString& text, const QString& name, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        buttons->addWidget(b);
        return b;
    };
    m_viewButton = makeButton(QStringLiteral("&View"), QStringLiteral("View"), QStringLiteral("View the Record"));
    m_insert = makeButton(QStringLiteral("&New"), QStringLiteral("Insert"), QStringLiteral("Insert a New Record"));
    m_change = makeButton(QStringLiteral("&Open"), QStringLiteral("Change"), QStringLiteral("View or Amend the Record"));
    m_delete = makeButton(QStringLiteral("&Delete"), QStringLiteral("Delete"), QStringLiteral("Delete the Record"));
    m_select = makeButton(QStringLiteral("&Select"), QStringLiteral("Select"), QStringLiteral("Select the Highlighted Record"));
    buttons->addStretch();
    m_close = makeButton(QStringLiteral("&Close"), QStringLiteral("Close"), QStringLiteral("Close the Window"));
    layout->addLayout(buttons);
    m_popup = new QMenu(this);

    connect(m_insert, &QPushButton::clicked, this, [this] { ask(Request::Insert); });
    connect(m_change, &QPushButton::clicked, this, [this] { ask(Request::Change); });
    connect(m_delete, &QPushButton::clicked, this, [this] { ask(Request::Delete); });
    connect(m_viewButton, &QPushButton::clicked, this, [this] { ask(Request::View); });
    connect(m_select, &QPushButton::clicked, this, &ListWindow::selectRecord);
    connect(m_close, &QPushButton::clicked, this, &ListWindow::closeWindow);
    connect(m_tabs, &QTabBar::currentChanged, this, &ListWindow::onTab);
    m_view->horizontalHeader()->setSectionsClickable(false);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { sortByColumn(column, QApplication::keyboardModifiers() & Qt::ControlModifier); });
    connect(m_thumb, &QScrollBar::sliderMoved, this, [this](int v) {
        if (!m_updating) {
            m_list.thumb(v);
            showPage();
        }
    });
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& i) {
        m_list.setChoice(i.row() + 1);
        showPage();
    });
}

ListWindow::~ListWindow() = default;

QPushButton* ListWindow::button(Request action) const
{
    switch (action) {
    case Request::Insert: return m_insert;
    case Request::Change: return m_change;
    case Request::Delete: return m_delete;
    case Request::View: return m_viewButton;
    case Request::Select: return m_select;
    default: return nullptr;
    }
}

void ListWindow::addSortOrder(const SortOrder& order)
{
    m_orders.push_back(order);
    m_updating = true;
    m_tabs->addTab(order.caption);
    m_updating = false;
}

void ListWindow::setColumns(const QStringList& headers, const std::vector<int>& fields)
{
    m_list.displayFields = fields;
    m_headers = headers;
    showHeaders();
}

void ListWindow::showHeaders()
{
    QStringList shown = m_headers;
    for (size_t i = 0; i < m_headerSort.size(); ++i) {
        const SortColumn& c = m_headerSort[i];
        if (c.column < 0 || c.column >= shown.size())
            continue;
        QString mark = QStringLiteral("[") + (c.descending ? QLatin1Char('-') : QLatin1Char('+'));
        if (m_headerSort.size() > 1)
            mark += QString::number(i + 1);
        shown[c.column] += mark + QLatin1Char(']');
    }
    m_model->setHeaders(shown);
}

void ListWindow::enableHeaderSort(int controlNumber, SortMemory where, const QString& iniPath)
{
    m_sortControl = controlNumber;
    m_sortMemory = where;
    m_sortIni = iniPath;
    m_view->horizontalHeader()->setSectionsClickable(true);
}

QString ListWindow::headerSortOrder() const
{
    QStringList parts;
    for (const SortColumn& c : m_headerSort) {
        const int field = m_list.displayFields.at(size_t(c.column));
        parts << (c.descending ? QStringLiteral("-UPPER(") : QStringLiteral("+UPPER(")) + m_list.source().def().fields[size_t(field)].name
                     + QLatin1Char(')');
    }
    return parts.join(QLatin1Char(','));
}

void ListWindow::sortByColumn(int column, bool add)
{
    if (m_sortControl == 0 || column < 0 || column >= int(m_list.displayFields.size()))
        return;
    if (std::find(excludedSortColumns.begin(), excludedSortColumns.end(), column) != excludedSortColumns.end()) {
        m_headerSort.clear();
    } else {
        auto it = std::find_if(m_headerSort.begin(), m_headerSort.end(), [&](const SortColumn& c) { return c.column == column; });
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
    applyHeaderSort(true);
    m_list.resetFromBuffer();
    showPage();
}

void ListWindow::applyHeaderSort(bool save)
{
    store::Order order;
    for (const SortColumn& c : m_headerSort)
        order.push_back({m_list.displayFields[size_t(c.column)], c.descending, false});
    m_list.source().setFieldOrder(order);
    showHeaders();
    if (!save)
        return;
    const QString entry = QStringLiteral("SortHeader_") + QString::number(m_sortControl);
    if (m_sortMemory == SortMemory::MachineSettings) {
        platform::MachineSettings::write(entry, headerSortOrder());
    } else {
        platform::IniFile ini = m_sortIni.isEmpty() ? programSettings() : platform::IniFile(m_sortIni);
        ini.write(m_procedure, entry, headerSortOrder());
    }
}

QString ListWindow::columnLayout() const
{
    QStringList parts;
    const QHeaderView* h = m_view->horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical < 0 || logical >= int(m_list.displayFields.size()))
            continue;
        parts << m_list.source().def().fields[size_t(m_list.displayFields[size_t(logical)])].name + QLatin1Char(':')
                     + QString::number(h->sectionSize(logical));
    }
    return parts.join(QLatin1Char(','));
}

void ListWindow::applyColumnLayout(const QString& layout)
{
    QHeaderView* h = m_view->horizontalHeader();
    int place = 0;
    for (const QString& part : layout.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int colon = part.lastIndexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString name = part.left(colon).trimmed();
        bool ok = false;
        const int width = part.mid(colon + 1).toInt(&ok);
        for (size_t c = 0; c < m_list.displayFields.size(); ++c) {
            if (m_list.source().def().fields[size_t(m_list.displayFields[c])].name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            h->moveSection(h->visualIndex(int(c)), place++);
            if (ok && width > 0)
                h->resizeSection(int(c), width);
            break;
        }
    }
}

void ListWindow::setTabVisible(bool visible)
{
    m_list.canFill = visible || activeInvisible;
    if (m_list.canFill && m_list.needRefresh) {
        m_list.resetFromList();
        showPage();
    }
}

bool ListWindow::initialise()
{
    m_request = globalRequest();
    globalRequest() = Request::None;
    globalResponse() = Response::None;
    m_response = Response::Cancelled;
    if (!accessItem.isEmpty()) {
        if (AccessCheck* check = accessCheck()) {
            m_rights = check->allowed(accessItem);
            if (!(m_rights & RightAccess)) {
                check->showRestricted();
                return false;
            }
        }
    }
    const bool selecting = m_request == Request::Select;
    const bool viewing = m_request == Request::View;
    // Only the buttons that exist get a popup item, in the fixed order.
    m_insert->setVisible(!viewing && !selecting);
    m_change->setVisible(!viewing && !selecting);
    m_delete->setVisible(!viewing && !selecting);
    m_select->setVisible(selecting);
    m_saved = m_list.source().rec();
    const std::pair<const char*, QPushButton*> items[] = {
        {"&Insert", m_insert}, {"&Change", m_change}, {"&Delete", m_delete}, {"&View", m_viewButton}, {"&Select", m_select}};
    for (const auto& [text, b] : items) {
        if (b->isHidden() && b != m_viewButton)
            continue;
        QAction* a = m_popup->addAction(QString::fromLatin1(text));
        a->setObjectName(b->objectName());
        connect(a, &QAction::triggered, b, &QPushButton::click);
    }
    applyRights();
    if (!m_orders.empty())
        m_list.setOrder(m_orders.front());
    if (m_sortControl != 0) {
        // The order chosen last time, as far as its columns are still shown.
        const QString entry = QStringLiteral("SortHeader_") + QString::number(m_sortControl);
        QString saved;
        if (m_sortMemory == SortMemory::MachineSettings) {
            saved = platform::MachineSettings::read(entry);
        } else {
            const platform::IniFile ini = m_sortIni.isEmpty() ? programSettings() : platform::IniFile(m_sortIni);
            saved = ini.read(m_procedure, entry);
        }
        m_headerSort.clear();
        static const QRegularExpression part(QStringLiteral("^\\s*([+-])\\s*UPPER\\(\\s*([^)]*?)\\s*\\)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (const QString& text : saved.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = part.match(text);
            if (!m.hasMatch())
                continue;
            for (size_t c = 0; c < m_list.displayFields.size(); ++c)
                if (m_list.source().def().fields[size_t(m_list.displayFields[c])].name.compare(m.captured(2), Qt::CaseInsensitive) == 0)
                    m_headerSort.push_back({int(c), m.captured(1) == QStringLiteral("-")});
        }
        applyHeaderSort(false);
    }
    if (startAtCurrent)
        m_list.resetFromBuffer();
    else
        m_list.resetFromList();
    showPage();
    return true;
}

void ListWindow::applyRights()
{
    if (!accessItem.isEmpty())
        if (AccessCheck* check = accessCheck())
            m_rights = check->allowed(accessItem);
    const bool change = m_rights & RightChange;
    m_insert->setEnabled(change);
    m_change->setEnabled(change);
    m_delete->setEnabled(change);
    if (!accessItem.isEmpty() && !(m_rights & RightView))
        m_viewButton->hide();
    for (QAction* a : m_popup->actions())
        if (QPushButton* b = findChild<QPushButton*>(a->objectName())) {
            a->setEnabled(b->isEnabled());
            a->setVisible(!b->isHidden());
        }
}

Response ListWindow::run()
{
    ProcedureScope scope(m_procedure);
    platform::IniFile ini = programSettings();
    if (initialise()) {
        restorePlacement(*this, ini, m_procedure);
        presenter().exec(*this);
    }
    if (m_request == Request::Select && m_response != Response::Completed)
        m_list.source().rec() = m_saved;  // a cancelled selection leaves the buffer as it was
    m_list.source().setQuickScan(false);
    globalResponse() = m_response;
    return m_response;
}

void ListWindow::showPage()
{
    m_updating = true;
    m_model->refresh();
    if (m_list.currentChoice() > 0)
        m_view->selectRow(m_list.currentChoice() - 1);
    m_thumb->setValue(m_list.thumbPosition());
    m_updating = false;
}

void ListWindow::onTab(int index)
{
    if (m_updating || index < 0 || index >= int(m_orders.size()))
        return;
    if (tabChanged)
        tabChanged(index);
    else
        m_list.setOrder(m_orders[index]);
    m_list.resetFromBuffer();
    showPage();
}

void ListWindow::ask(Request action)
{
    QPushButton* b = button(action);
    if (!b || b->isHidden() || !b->isEnabled() || !callForm)
        return;
    if (action == Request::Insert) {
        // The new record starts with the sort order's range values; the form keeps them.
        m_list.source().clearBuffer();
        globalBufferPrimed() = true;
    } else {
        if (m_list.currentChoice() == 0 || m_list.loadCurrent() != store::Ok)
            return;
    }
    globalRequest() = action;
    const Response r = callForm(action);
    globalRequest() = Request::None;
    globalBufferPrimed() = false;
    m_list.resetAfterForm(action, r);
    showPage();
    m_view->setFocus();
}

void ListWindow::selectRecord()
{
    if (m_request != Request::Select || m_list.currentChoice() == 0)
        return;
    m_list.loadCurrent();
    m_response = Response::Completed;
    done(Accepted);
}

void ListWindow::closeWindow()
{
    m_response = m_request == Request::Select ? Response::Cancelled : Response::Completed;
    done(m_response == Response::Completed ? Accepted : Rejected);
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex i = m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (i.isValid())
            m_list.setChoice(i.row() + 1);
        if (m_request == Request::Select)
            m_select->click();
        else
            m_change->click();
        return true;
    }
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const QModelIndex i = m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (i.isValid()) {
            m_list.setChoice(i.row() + 1);
            showPage();
        }
        m_popup->popup(m_view->viewport()->mapToGlobal(static_cast<QMouseEvent*>(event)->position().toPoint()));
        return true;
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_F8 && mods == Qt::ControlModifier) {
            if (!accessItem.isEmpty())
                if (AccessCheck* check = accessCheck())
                    check->setAccess(accessItem, rightsList);
            return true;
        }
        if (enter && mods == Qt::ControlModifier) {
            m_change->click();
            return true;
        }
        if (enter && mods == Qt::ShiftModifier) {
            if (!m_viewButton->isHidden())
                m_viewButton->click();
            return true;
        }
        switch (key->key()) {
        case Qt::Key_Insert: m_insert->click(); return true;
        case Qt::Key_Delete: m_delete->click(); return true;
        case Qt::Key_Up: m_list.up(); break;
        case Qt::Key_Down: m_list.down(); break;
        case Qt::Key_PageUp: m_list.pageUp(); break;
        case Qt::Key_PageDown: m_list.pageDown(); break;
        case Qt::Key_Home: m_list.top(); break;
        case Qt::Key_End: m_list.bottom(); break;
        case Qt::Key_Menu: m_popup->popup(m_view->viewport()->mapToGlobal(QPoint(0, 0))); return true;
        default:
            if (!key->text().isEmpty() && key->text()[0].isPrint() && !(mods & Qt::ControlModifier)) {
                m_list.locate(key->text()[0]);
                break;
            }
            return QDialog::eventFilter(watched, event);
        }
        showPage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ListWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        applyRights();
}

void ListWindow::done(int result)
{
    platform::IniFile ini = programSettings();
    savePlacement(*this, ini, m_procedure);
    QDialog::done(result);
}

}  // namespace hal::ui
