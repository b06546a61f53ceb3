/*
 * Builds a modal dialog from one ListPane, a tab bar of sort orders, six buttons and a popup menu,
 * and runs it for one request. run() takes the request from the global request. initialise()
 * checks access, shows the buttons that suit the mode, mirrors them into the popup, applies the
 * first sort order and fills the first page. Button clicks go through ask(), which reloads the
 * highlighted record, calls the form through callForm with the global request set, and refills the
 * page according to the form's response. The buffer is saved when the window opens, so a cancelled
 * selection can put it back.
 */
#include "ui/ListWindow.h"

#include "errors/ErrorManager.h"
#include "errors/Presenter.h"
#include "ui/AccessCheck.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace hal::ui {

ListWindow::ListWindow(const QString& procedure, ListSource& source, QWidget* parent)
    : QDialog(parent), m_procedure(procedure), m_saved(source.rec())
{
    setObjectName(procedure);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    layout->addWidget(m_tabs);
    m_pane = new ListPane(source, this);
    layout->addWidget(m_pane);
    auto* buttons = new QHBoxLayout;
    // The object name given here is what showRights() uses to match popup actions to their
    // buttons.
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
    // Select and Close bypass ask(): they end the dialog rather than call a form.
    connect(m_select, &QPushButton::clicked, this, &ListWindow::selectRecord);
    connect(m_close, &QPushButton::clicked, this, &ListWindow::closeWindow);
    connect(m_tabs, &QTabBar::currentChanged, this, &ListWindow::onTab);
    // A row the pane reports as activated is selected in select mode and opened for change
    // otherwise.
    m_pane->activated = [this] {
        if (m_request == Request::Select)
            m_select->click();
        else
            m_change->click();
    };
    m_pane->contextMenu = [this](const QPoint& at) { m_popup->popup(at); };
    // The pane offers keys here first; returning true means the window handled the key.
    m_pane->keyPressed = [this](QKeyEvent* key) { return windowKey(key); };
    // The pane works out the rights; the window only reflects them in its buttons and popup.
    m_pane->rightsApplied = [this](quint32 rights) { showRights(rights); };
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
    // None and any other request have no button, so ask() does nothing for them.
    default: return nullptr;
    }
}

void ListWindow::addSortOrder(const SortOrder& order)
{
    m_orders.push_back(order);
    // m_updating keeps onTab() from acting while tabs are added; adding the first tab to a QTabBar
    // emits currentChanged.
    m_updating = true;
    m_tabs->addTab(order.caption);
    m_updating = false;
}

void ListWindow::setColumns(const QStringList& headers, const std::vector<int>& fields)
{
    m_pane->setColumns(headers, fields);
}

void ListWindow::enableHeaderSort(int controlNumber, SortMemory where, const QString& iniPath)
{
    m_pane->enableHeaderSort(m_procedure, controlNumber, where, iniPath);
}

void ListWindow::passSettings()
{
    // The public settings are copied again on every call that needs them, so changes made after
    // construction take effect.
    m_pane->excludedSortColumns = excludedSortColumns;
    m_pane->activeInvisible = activeInvisible;
    m_pane->accessItem = accessItem;
    m_pane->rightsList = rightsList;
}

void ListWindow::sortByColumn(int column, bool add)
{
    passSettings();
    m_pane->sortByColumn(column, add);
}

void ListWindow::setTabVisible(bool visible)
{
    passSettings();
    m_pane->setTabVisible(visible);
}

bool ListWindow::initialise()
{
    // The request is consumed, and the global is reset so a form opened from this list starts with
    // no request.
    m_request = globalRequest();
    globalRequest() = Request::None;
    globalResponse() = Response::None;
    // The response stays Cancelled until select or close sets it, including when access is refused
    // below.
    m_response = Response::Cancelled;
    passSettings();
    PagedList& list = m_pane->list();
    if (!accessItem.isEmpty()) {
        if (AccessCheck* check = accessCheck()) {
            // Without the access right, the restriction is shown and the window never opens; run()
            // then still restores a selection's buffer and returns Cancelled.
            if (!(check->allowed(accessItem) & RightAccess)) {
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
    // The buffer is saved before the page fills it, for run() to put back on a cancelled
    // selection.
    m_saved = list.source().rec();
    const std::pair<const char*, QPushButton*> items[] = {
        {"&Insert", m_insert}, {"&Change", m_change}, {"&Delete", m_delete}, {"&View", m_viewButton}, {"&Select", m_select}};
    for (const auto& [text, b] : items) {
        // View always gets an item even when its button is hidden; showRights() keeps each item's
        // visibility in step with its button.
        if (b->isHidden() && b != m_viewButton)
            continue;
        QAction* a = m_popup->addAction(QString::fromLatin1(text));
        a->setObjectName(b->objectName());
        // An item clicks its button, so popup choices go through the same guards as the buttons.
        connect(a, &QAction::triggered, b, &QPushButton::click);
    }
    // Rights are applied after the popup is built, so showRights() can update its items.
    m_pane->applyRights();
    if (!m_orders.empty())
        list.setOrder(m_orders.front());
    m_pane->restoreHeaderSort();
    // With startAtCurrent, the list positions on the buffer's key values; otherwise it fills from
    // the remembered row or the top.
    if (startAtCurrent)
        list.resetFromBuffer();
    else
        list.resetFromList();
    m_pane->showPage();
    return true;
}

void ListWindow::applyRights()
{
    passSettings();
    m_pane->applyRights();
}

void ListWindow::showRights(quint32 rights)
{
    // Insert, Change and Delete all follow the single change right.
    const bool change = rights & RightChange;
    m_insert->setEnabled(change);
    m_change->setEnabled(change);
    m_delete->setEnabled(change);
    // View is hidden only on a secured window that lacks the view right, and nothing here shows it
    // again.
    if (!accessItem.isEmpty() && !(rights & RightView))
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
    ListSource& source = m_pane->list().source();
    if (m_request == Request::Select && m_response != Response::Completed)
        source.rec() = m_saved;  // a cancelled selection leaves the buffer as it was
    // Quick scan is switched off however the window ended, including when it never opened.
    source.setQuickScan(false);
    // The response is also published globally for whoever opened the list.
    globalResponse() = m_response;
    return m_response;
}

void ListWindow::onTab(int index)
{
    // Ignores signals while tabs are being added, and indexes with no sort order, such as -1 when
    // no tab is current.
    if (m_updating || index < 0 || index >= int(m_orders.size()))
        return;
    if (tabChanged)
        tabChanged(index);
    else
        m_pane->list().setOrder(m_orders[index]);
    // The list refills from the buffer, which holds the highlighted record, so the new order
    // positions on its values.
    m_pane->list().resetFromBuffer();
    m_pane->showPage();
}

void ListWindow::ask(Request action)
{
    QPushButton* b = button(action);
    // A hidden or disabled button, or no form callback, makes the request do nothing; keys and
    // popup items reach it only through the buttons.
    if (!b || b->isHidden() || !b->isEnabled() || !callForm)
        return;
    PagedList& list = m_pane->list();
    if (action == Request::Insert) {
        // The new record starts with the sort order's range values; the form keeps them.
        list.source().clearBuffer();
        globalBufferPrimed() = true;
    } else {
        // Other requests need a highlighted row, which is read afresh from the store before the
        // form sees it.
        if (list.currentChoice() == 0 || list.loadCurrent() != store::Ok)
            return;
    }
    globalRequest() = action;
    const Response r = callForm(action);
    // Both globals are cleared after the form, whatever it returned.
    globalRequest() = Request::None;
    globalBufferPrimed() = false;
    // The list chooses how to refill from the request and whether the form completed.
    list.resetAfterForm(action, r);
    m_pane->showPage();
    m_pane->view()->setFocus();
}

void ListWindow::selectRecord()
{
    PagedList& list = m_pane->list();
    // Only acts in select mode with a row highlighted.
    if (m_request != Request::Select || list.currentChoice() == 0)
        return;
    list.loadCurrent();
    m_response = Response::Completed;
    done(Accepted);
}

void ListWindow::closeWindow()
{
    // Close cancels a selection but completes any other mode; the dialog result follows the
    // response.
    m_response = m_request == Request::Select ? Response::Cancelled : Response::Completed;
    done(m_response == Response::Completed ? Accepted : Rejected);
}

bool ListWindow::windowKey(QKeyEvent* key)
{
    // The keypad modifier is dropped, so keypad Enter counts the same as Return.
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && mods == Qt::ControlModifier) {
        m_change->click();
        return true;
    }
    // Shift+Enter is consumed even when View is hidden, so the pane does not act on it.
    if (enter && mods == Qt::ShiftModifier) {
        if (!m_viewButton->isHidden())
            m_viewButton->click();
        return true;
    }
    switch (key->key()) {
    // The Insert and Delete keys press their buttons; ask() then refuses if the button is hidden
    // or disabled.
    case Qt::Key_Insert: m_insert->click(); return true;
    case Qt::Key_Delete: m_delete->click(); return true;
    // Any other key goes back to the pane.
    default: return false;
    }
}

void ListWindow::done(int result)
{
    platform::IniFile ini = programSettings();
    // Placement is saved on every exit that goes through done(): select, close and the dialog's
    // own reject.
    savePlacement(*this, ini, m_procedure);
    QDialog::done(result);
}

}  // namespace hal::ui
