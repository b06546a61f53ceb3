// The windows a Supervisor manages users, groups and access rights with.
#include "windows/Windows.h"

#include "core/Access.h"
#include "core/Login.h"
#include "core/Messages.h"
#include "core/Operators.h"
#include "core/State.h"
#include "core/Tables.h"
#include "core/Users.h"
#include "errors/Presenter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace hal::security {

using namespace store;

namespace {

// Button text is translated under the key '?' plus the name. Auto-default is off so a focused
// button does not become the dialog's default and take Return.
QPushButton* button(QWidget* parent, const QString& group, const char* name, const char* text)
{
    auto* b = new QPushButton(translate(group, QLatin1String(text), QLatin1Char('?') + QLatin1String(name)), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Read-only table with one column per heading, single whole-row selection and no row numbers.
QTableWidget* list(QWidget* parent, const QStringList& headings)
{
    auto* t = new QTableWidget(0, int(headings.size()), parent);
    t->setObjectName(QStringLiteral("list"));
    t->setHorizontalHeaderLabels(headings);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    return t;
}

// Every cell carries an int under Qt::UserRole. Name cells carry the operator number that
// selectedNumber and flip read back; other cells carry 0.
void setCell(QTableWidget* t, int row, int column, const QString& text, int data = 0)
{
    auto* item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, data);
    t->setItem(row, column, item);
}

int selectedNumber(QTableWidget* t)
{
    // Returns 0 both when no row is current and when the row has no name cell. Callers treat
    // operator number 0 as nothing chosen.
    const int row = t->currentRow();
    if (row < 0 || !t->item(row, 0))
        return 0;
    return t->item(row, 0)->data(Qt::UserRole).toInt();
}

bool loggedInSupervisor(int app)
{
    // Level 3 is Supervisor, as levelName shows. Any other level gets the AccessRestricted message
    // and false.
    if (currentLevel(app) == 3)
        return true;
    showMessage(QStringLiteral("AccessRestricted"), MessageIcon::Information);
    return false;
}

QString levelName(const QString& group, int level)
{
    // Every value other than 1, 2 or 3 reads as No Access.
    switch (level) {
    case 3: return translate(group, QStringLiteral("Supervisor"), QStringLiteral("Supervisor"));
    case 2: return translate(group, QStringLiteral("Operator"), QStringLiteral("Operator"));
    case 1: return translate(group, QStringLiteral("Inquirer"), QStringLiteral("Inquirer"));
    default: return translate(group, QStringLiteral("No Access"), QStringLiteral("No Access"));
    }
}

// ---------------------------------------------------------------------------------------------
// "Set User Access"

class SetAccessDialog : public QDialog {
public:
    // Each shown column is one bit of the item's access value for each operator or group. The item
    // name is turned into its number once and used by every later read and toggle.
    SetAccessDialog(int app, const QString& item, const QString& itemList) : m_app(app)
    {
        const QString g = QStringLiteral("ds_SetAccess");
        setObjectName(g);
        setWindowTitle(translate(g, QStringLiteral("Set User Access"), QStringLiteral("Caption")));
        m_item = itemNumber(app, item);
        // Takes the first 32 '|'-separated names, pads with empty strings to exactly 32 and cuts
        // each to 20 characters. For example, "Read|Write" gives two named columns and 30 empty,
        // hidden ones.
        m_entries = itemList.split(QLatin1Char('|')).mid(0, 32);
        while (m_entries.size() < 32)
            m_entries << QString();
        QStringList headings{translate(g, QStringLiteral("Operator Name"), QStringLiteral("?OperatorName"))};
        for (QString& e : m_entries) {
            e = e.left(20);
            headings << (e.isEmpty() ? QString() : translate(g, e, e));
        }
        m_list = list(this, headings);
        // Cells rather than rows are selected because each cell is one bit.
        m_list->setSelectionBehavior(QAbstractItemView::SelectItems);
        for (int c = 0; c < 32; ++c)
            m_list->setColumnHidden(c + 1, m_entries[c].isEmpty());
        // Keys typed in the table reach eventFilter before the table handles them.
        m_list->installEventFilter(this);
        auto* users = button(this, g, "Users", "&Users");
        auto* ok = button(this, g, "ok", "&OK");
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(users);
        buttons->addStretch();
        buttons->addWidget(ok);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_list);
        layout->addLayout(buttons);
        // Browsing users may add or remove operators, so the rows are rebuilt afterwards.
        connect(users, &QPushButton::clicked, this, [this] {
            runBrowseUsers(m_app);
            refresh();
        });
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        refresh();
        prepareWindow(*this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_list && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool ctrlF8 = key->key() == Qt::Key_F8 && (key->modifiers() & Qt::ControlModifier);
            // Space, Return, Enter or Ctrl+F8 toggles the current cell, and a single letter moves
            // to a matching row. Both are consumed so the table does not handle them too.
            if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || ctrlF8) {
                flip(m_list->currentRow(), m_list->currentColumn());
                return true;
            }
            const QString text = key->text();
            if (text.size() == 1 && text[0].isLetter()) {
                locate(text[0]);
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    void refresh()
    {
        const QString g = QStringLiteral("ds_SetAccess");
        std::vector<OperatorRow> rows;
        {
            // If the operator table cannot be opened, rows stays empty and the list is cleared.
            Guard guard(libraryLock());
            TableUse use(Ope);
            if (use.ok())
                rows = allOperators();
        }
        m_list->setRowCount(int(rows.size()));
        // m_surnames stays parallel to the rows for locate, with a group's first name in place of
        // a surname.
        m_surnames.clear();
        for (int r = 0; r < int(rows.size()); ++r) {
            const OperatorRow& op = rows[size_t(r)];
            const QString name = op.isGroup()
                                     ? op.firstName + QLatin1Char(' ') + translate(g, QStringLiteral("(Group)"), QStringLiteral("?Group"))
                                     : op.fullName();
            setCell(m_list, r, 0, name, op.number);
            m_surnames << (op.isGroup() ? op.firstName : op.surname);
            int value = 0;
            {
                Guard guard(libraryLock());
                value = accessValue(m_app, op.number, m_item);
            }
            // Bit c of value fills column c+1. For example, a value of 5 shows Yes in columns 1
            // and 3, No in other named columns, and empty text in hidden ones.
            for (int c = 0; c < 32; ++c) {
                QString cell;
                if (!m_entries[c].isEmpty())
                    cell = (value & (1 << c)) ? translate(g, QStringLiteral("Yes"), QStringLiteral("Yes"))
                                              : translate(g, QStringLiteral("No"), QStringLiteral("No"));
                setCell(m_list, r, c + 1, cell);
            }
        }
        // Moves to the first bit column only when nothing is current, so a refresh keeps the
        // cursor where it was.
        if (m_list->rowCount() > 0 && m_list->currentRow() < 0)
            m_list->setCurrentCell(0, 1);
    }

    void flip(int row, int column)
    {
        // Rejects the name column, columns past 32 and unnamed entries.
        if (row < 0 || column < 1 || column > 32 || m_entries[column - 1].isEmpty())
            return;
        const QString g = QStringLiteral("ds_SetAccess");
        // The operator number comes from the UserRole data of the row's name cell.
        const int op = m_list->item(row, 0)->data(Qt::UserRole).toInt();
        const int bit = 1 << (column - 1);
        bool on = false;
        {
            // The read, toggle and store happen within one hold of the library lock. For example,
            // column 3 is bit 4, so a stored 5 becomes 1, on is false and the cell reads No.
            Guard guard(libraryLock());
            const int value = accessValue(m_app, op, m_item) ^ bit;
            on = value & bit;
            storeAccess(m_app, op, m_item, value);
            // With audit checks on, the entry text is the operator's login, the column number and
            // Yes or No. When the operator is not found, the login part is empty and the text
            // starts with a space.
            if (state().auditChecks) {
                QString login;
                TableUse use(Ope);
                OperatorRow r;
                if (use.ok() && findByNumber(op, &r))
                    login = r.login;
                writeAudit(m_item, 6, login + QLatin1Char(' ') + QString::number(column) + QStringLiteral("  ") +
                                          (on ? QStringLiteral("Yes") : QStringLiteral("No")));
            }
        }
        // Only the flipped cell is updated, after the lock is released, instead of rebuilding the
        // table.
        m_list->item(row, column)->setText(on ? translate(g, QStringLiteral("Yes"), QStringLiteral("Yes"))
                                              : translate(g, QStringLiteral("No"), QStringLiteral("No")));
    }

    void locate(QChar letter)
    {
        // First row in list order whose surname starts with the letter, ignoring case. The current
        // column is kept but never becomes the name column, and with no match nothing moves.
        for (int r = 0; r < m_surnames.size(); ++r) {
            if (m_surnames[r].startsWith(letter, Qt::CaseInsensitive)) {
                m_list->setCurrentCell(r, std::max(1, m_list->currentColumn()));
                return;
            }
        }
    }

    // m_entries holds exactly 32 names after construction, empty for unused bits; m_surnames has
    // one entry per table row.
    int m_app;
    int m_item = 0;
    QStringList m_entries;
    QStringList m_surnames;
    QTableWidget* m_list;
};

// ---------------------------------------------------------------------------------------------
// The user form and the group form ("Update Users")

class OperatorForm : public QDialog {
public:
    // request is 1 to insert, 2 to change and 3 to delete, the numbers the OperatorList buttons
    // pass. group selects the group form over the user form.
    OperatorForm(int app, int request, int op, bool group) : m_app(app), m_request(request), m_group(group)
    {
        const QString g = group ? QStringLiteral("UpdateUserGroups") : QStringLiteral("UpdateUsers");
        m_g = g;
        setObjectName(g);
        QString appName;
        {
            Guard guard(libraryLock());
            // Everything the form needs from the store is read in one lock hold: the application
            // name (empty when unknown), the group choices, the Supervisor count and the record.
            appName = state().applications.count(app) ? state().applications[app] : QString();
            m_groups = buildGroupChoices();
            m_supervisors = supervisorCount(app);
            TableUse use(Ope);
            // For change and delete, the record is looked up by number; if that fails, m_row keeps
            // its defaults. An insert only gets a fresh operator number.
            if (request != 1 && use.ok())
                findByNumber(op, &m_row);
            if (request == 1)
                m_row.number = newOperatorNumber();
            if (use.ok()) {
                // Counts users, not groups, into m_users, and offers every other user at level 1
                // or 2 as a copy source.
                for (const OperatorRow& r : allOperators()) {
                    if (r.isGroup())
                        continue;
                    ++m_users;
                    const int level = accessValue(app, r.number, ItemLevel);
                    if ((level == 1 || level == 2) && r.number != m_row.number)
                        m_copyChoices.emplace_back(r.number, r.plainLogin());
                }
            }
        }
        setWindowTitle(translate(g, QStringLiteral("Update Users"), QStringLiteral("Caption")) + QStringLiteral(" - ") + appName);

        auto* form = new QFormLayout;
        m_first = new QLineEdit(m_row.firstName, this);
        m_first->setObjectName(QStringLiteral("firstName"));
        m_first->setMaxLength(20);
        m_surname = new QLineEdit(m_row.surname, this);
        m_surname->setObjectName(QStringLiteral("surname"));
        m_surname->setMaxLength(20);
        m_login = new QLineEdit(request == 1 ? QString() : m_row.plainLogin(), this);
        m_login->setObjectName(QStringLiteral("login"));
        m_login->setMaxLength(12);
        m_default = new QComboBox(this);
        m_default->setObjectName(QStringLiteral("defaultAccess"));
        m_default->addItem(translate(g, QStringLiteral("All Access"), QStringLiteral("All Access")), 3);
        m_default->addItem(translate(g, QStringLiteral("No Access"), QStringLiteral("No Access")), 0);
        // Copy sources are stored as the negated operator number, so they never clash with the
        // data 3 (All Access) and 0 (No Access).
        for (const auto& [number, login] : m_copyChoices)
            m_default->addItem(login, -number);
        m_groupList = new QComboBox(this);
        m_groupList->setObjectName(QStringLiteral("userGroup"));
        for (const auto& [number, name] : m_groups)
            m_groupList->addItem(number == 0 ? translate(g, name, name) : name, number);
        m_workGroup = new QSpinBox(this);
        m_workGroup->setObjectName(QStringLiteral("workGroup"));
        // Allows every int except the minimum.
        m_workGroup->setRange(-2147483647, 2147483647);

        // A group has only a name, default access, workgroup and level; surname, login and user
        // group are hidden.
        if (group) {
            form->addRow(translate(g, QStringLiteral("User Group Name"), QStringLiteral("?GroupName")), m_first);
            m_surname->hide();
            m_login->hide();
            m_groupList->hide();
        } else {
            form->addRow(translate(g, QStringLiteral("&First Name"), QStringLiteral("?FirstName")), m_first);
            form->addRow(translate(g, QStringLiteral("&Surname"), QStringLiteral("?Surname")), m_surname);
            auto* loginRow = new QHBoxLayout;
            loginRow->addWidget(m_login);
            loginRow->addWidget(new QLabel(translate(g, QStringLiteral("This is also the"), QStringLiteral("?Note1")) +
                                               QLatin1Char('\n') +
                                               translate(g, QStringLiteral("first password."), QStringLiteral("?Note2")),
                                           this));
            form->addRow(translate(g, QStringLiteral("&Login "), QStringLiteral("?Login")), loginRow);
        }
        form->addRow(translate(g, QStringLiteral("&Default Access"), QStringLiteral("?DefaultAccess")), m_default);
        if (!group)
            form->addRow(translate(g, QStringLiteral("&User Group"), QStringLiteral("?UserGroup")), m_groupList);
        form->addRow(translate(g, QStringLiteral("&Workgroup"), QStringLiteral("?Workgroup")), m_workGroup);

        auto* levels = new QHBoxLayout;
        m_levels = new QButtonGroup(this);
        // Each radio's id is its level value, so checkedId gives the level directly. Groups can
        // only be Operator or No Access.
        const std::vector<std::pair<int, const char*>> choices =
            group ? std::vector<std::pair<int, const char*>>{{2, "levelOperator"}, {0, "levelNoAccess"}}
                  : std::vector<std::pair<int, const char*>>{
                        {3, "levelSupervisor"}, {2, "levelOperator"}, {1, "levelInquirer"}, {0, "levelNoAccess"}};
        for (const auto& [level, name] : choices) {
            auto* radio = new QRadioButton(levelName(g, level), this);
            radio->setObjectName(QLatin1String(name));
            m_levels->addButton(radio, level);
            levels->addWidget(radio);
        }
        form->addRow(translate(g, group ? QStringLiteral("Level") : QStringLiteral("Le&vel"), QStringLiteral("?Level")), levels);

        auto* ok = button(this, g, "ok", "&OK");
        auto* cancel = button(this, g, "cancel", "&Cancel");
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] { pressOk(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Changing the level re-enables or disables the fields that depend on it.
        connect(m_levels, &QButtonGroup::idClicked, this, [this](int) { applyLevelRules(); });
        // loadValues may set m_opens to false, which runForm checks before showing the form.
        loadValues();
        prepareWindow(*this);
    }

    // False when the form refuses to open (the last Supervisor's delete).
    bool opens() const { return m_opens; }

private:
    void loadValues()
    {
        // Inserts start at Operator for groups and No Access for users, with All Access by default
        // and group and workgroup 0. Other requests read the four stored values instead.
        int level = m_group ? 2 : 0;
        int defaultAccess = 3;
        int userGroup = 0;
        int workGroup = 0;
        if (m_request != 1) {
            Guard guard(libraryLock());
            level = accessValue(m_app, m_row.number, ItemLevel);
            defaultAccess = accessValue(m_app, m_row.number, ItemDefaultAccess);
            userGroup = accessValue(m_app, m_row.number, ItemUserGroup);
            workGroup = accessValue(m_app, m_row.number, ItemWorkGroup);
        }
        const int groupIndex = m_groupList->findData(userGroup);
        // A stored group missing from the list falls back to the first entry.
        m_groupList->setCurrentIndex(groupIndex >= 0 ? groupIndex : 0);
        // Any nonzero default access, including a negative copy choice, selects All Access.
        const int defaultIndex = m_default->findData(defaultAccess == 0 ? 0 : 3);
        m_default->setCurrentIndex(defaultIndex >= 0 ? defaultIndex : 0);
        m_workGroup->setValue(workGroup);
        // If the stored level has no radio, such as 3 on the group form, the first radio is
        // checked.
        if (m_levels->button(level))
            m_levels->button(level)->setChecked(true);
        else
            m_levels->buttons().first()->setChecked(true);

        // True when changing or deleting a user who is a Supervisor while at most one Supervisor
        // exists.
        const bool onlySupervisor = !m_group && m_request != 1 && level == 3 && m_supervisors <= 1;
        m_lockedSupervisor = false;
        if (!m_group && m_request == 1 && m_supervisors == 0) {
            // The first user of an application is its Supervisor.
            m_levels->button(3)->setChecked(true);
            m_lockedSupervisor = true;
        }
        // The only Supervisor cannot be demoted while other users exist. With m_supervisors 1 and
        // m_users 3 the levels lock; with m_users 1 they do not.
        if (onlySupervisor && m_users > 1)
            m_lockedSupervisor = true;
        // A user whose hook1 is 1 is shown as a locked Supervisor.
        if (!m_group && m_row.hook1 == 1) {
            m_levels->button(3)->setChecked(true);
            m_lockedSupervisor = true;
        }
        if (m_request == 2)
            m_login->setReadOnly(true);
        // Delete shows the record read-only, and OK confirms. The last Supervisor with other users
        // present is refused, and the form never opens.
        if (m_request == 3) {
            if (onlySupervisor && m_users > 1) {
                showMessage(QStringLiteral("CantDeleteLast"));
                m_opens = false;
                return;
            }
            for (QWidget* w : {static_cast<QWidget*>(m_first), static_cast<QWidget*>(m_surname),
                               static_cast<QWidget*>(m_login), static_cast<QWidget*>(m_default),
                               static_cast<QWidget*>(m_groupList), static_cast<QWidget*>(m_workGroup)})
                w->setEnabled(false);
            for (QAbstractButton* b : m_levels->buttons())
                b->setEnabled(false);
            return;
        }
        // Changing the sole Supervisor disables Operator and Inquirer, leaving Supervisor and No
        // Access unless the levels are locked below.
        if (!m_group && level == 3 && m_supervisors <= 1 && m_request == 2) {
            m_levels->button(2)->setEnabled(false);
            m_levels->button(1)->setEnabled(false);
        }
        if (m_lockedSupervisor) {
            for (QAbstractButton* b : m_levels->buttons())
                b->setEnabled(false);
        }
        applyLevelRules();
    }

    // Default access and user group apply only at Operator level. Default access also stays off
    // for a new user locked as the first Supervisor.
    void applyLevelRules()
    {
        const int level = m_levels->checkedId();
        m_groupList->setEnabled(level == 2);
        m_default->setEnabled(level == 2 && !(m_request == 1 && m_lockedSupervisor));
    }

    void pressOk()
    {
        if (m_request == 3) {
            deleteRecord();
            return;
        }
        // For a user, first name, surname and login must all be non-blank. The first blank one
        // gets focus and a beep, and nothing is saved.
        for (QLineEdit* e : {m_first, m_surname, m_login}) {
            if (e->isVisible() || !m_group) {
                if (!m_group && e->text().trimmed().isEmpty()) {
                    e->setFocus();
                    QApplication::beep();
                    return;
                }
            }
        }
        // A group needs only a non-blank name.
        if (m_group && m_first->text().trimmed().isEmpty()) {
            m_first->setFocus();
            QApplication::beep();
            return;
        }
        int level = m_levels->checkedId();
        int rc = Ok;
        {
            Guard guard(libraryLock());
            TableUse use(Ope);
            // If the operator table cannot be opened, the form stays open without a message.
            if (!use.ok())
                return;
            // The Supervisor count is read again at save time. With none, a new user is stored as
            // Supervisor whatever radio is checked.
            if (!m_group && m_request == 1 && supervisorCount(m_app) == 0)
                level = 3;
            m_row.firstName = m_first->text().trimmed();
            m_row.surname = m_group ? QString() : m_surname->text().trimmed();
            if (m_group) {
                // Groups store user group -1. A group without a login gets one built from its
                // number; for example, 12 gives "UGP12" through storedLogin.
                m_row.userGroup = -1;
                if (m_row.login.isEmpty())
                    m_row.login = storedLogin(QStringLiteral("UGP%1").arg(m_row.number));
            } else {
                m_row.userGroup = m_groupList->currentData().toInt();
                // A user's login is taken from the field only on insert; a change keeps the stored
                // one.
                if (m_request == 1)
                    m_row.login = storedLogin(m_login->text().trimmed());
            }
            if (m_request == 1) {
                m_row.password.clear();
                // A clashing user login yields DuplicateKey without calling addOperator.
                if (!m_group && findUserByLogin(m_login->text()))
                    rc = DuplicateKey;
                else
                    rc = addOperator(m_row);
            } else if (findByNumber(m_row.number)) {
                // findByNumber has positioned the table on the record, which writeOperator
                // overwrites and put saves.
                writeOperator(table(Ope).rec(), m_row);
                rc = table(Ope).put();
            } else {
                rc = NotFound;
            }
            // Access rows are written only after the record itself was saved. A group's user group
            // is stored as 0.
            if (rc == Ok)
                storeUserRows(m_app, m_row.number, level, m_default->currentData().toInt(),
                              m_group ? 0 : m_groupList->currentData().toInt(), m_workGroup->value());
        }
        // On any error the form stays open; only Ok accepts it.
        if (rc == DuplicateKey) {
            showBox(translate(m_g, QStringLiteral("Adding this record creates a duplicate entry for the key:"),
                              QStringLiteral("DuplicateKey")) +
                        QLatin1Char(' ') + duplicateKeyName(),
                    MessageIcon::Warning, ButtonOk, ButtonOk,
                    translate(m_g, QStringLiteral("Record Insert Error"), QStringLiteral("Record Insert Error")));
            return;
        }
        if (rc != Ok) {
            if (m_group) {
                // For a group, the user is asked whether to end the program, and Yes calls
                // endHost.
                const int answer = showBox(QStringLiteral("Updating User Group Details : ") + table(Ope).errorText() +
                                               QStringLiteral("||End the program?"),
                                           MessageIcon::Critical, ButtonYes | ButtonNo, ButtonNo);
                if (answer == ButtonYes)
                    endHost(3);
            } else {
                showBox(table(Ope).errorText(), MessageIcon::Warning, ButtonOk, ButtonOk,
                        m_request == 1 ? QStringLiteral("Record Insert Error") : QStringLiteral("Update Operation Error"));
            }
            return;
        }
        accept();
    }

    // Finds which key clashed by checking again for a user with the typed login; otherwise it
    // names the main key.
    QString duplicateKeyName()
    {
        Guard guard(libraryLock());
        TableUse use(Ope);
        const bool sameLogin = !m_group && findUserByLogin(m_login->text());
        return sameLogin ? QStringLiteral("OPE:LOGINKEY") : QStringLiteral("OPE:KEY");
    }

    void deleteRecord()
    {
        const QString question = translate(m_g, QStringLiteral("Do you want to delete the record ?"), QStringLiteral("DeleteRecord"));
        translate(m_g, QStringLiteral("Yes|No"), QStringLiteral("DeleteRecordButtons"));
        // Asks until the user answers No or the erase succeeds. Each failure shows the error and
        // asks again.
        while (showBox(question, MessageIcon::Question, ButtonYes | ButtonNo, ButtonNo) == ButtonYes) {
            int rc;
            {
                Guard guard(libraryLock());
                rc = eraseOperator(m_app, m_row.number);
            }
            if (rc == Ok) {
                accept();
                return;
            }
            showBox(table(Ope).errorText(), MessageIcon::Warning, ButtonOk, ButtonOk, QStringLiteral("Delete Operation Error"));
        }
    }

    // m_supervisors and m_users are snapshots taken when the form opened. m_lockedSupervisor is
    // set by loadValues and read by applyLevelRules.
    int m_app;
    int m_request;
    bool m_group;
    QString m_g;
    bool m_opens = true;
    bool m_lockedSupervisor = false;
    int m_supervisors = 0;
    int m_users = 0;
    OperatorRow m_row;
    std::vector<std::pair<int, QString>> m_groups;
    std::vector<std::pair<int, QString>> m_copyChoices;
    QLineEdit* m_first;
    QLineEdit* m_surname;
    QLineEdit* m_login;
    QComboBox* m_default;
    QComboBox* m_groupList;
    QSpinBox* m_workGroup;
    QButtonGroup* m_levels;
};

// ---------------------------------------------------------------------------------------------
// The lists: "Browse Users", "Browse User Groups" and the picker "List of Users"

class OperatorList : public QDialog {
public:
    // Users and Groups browse and edit records; Picker selects a user to promote.
    enum Kind { Users, Groups, Picker };

    OperatorList(int app, Kind kind) : m_app(app), m_kind(kind)
    {
        const QString g = kind == Users ? QStringLiteral("BrowseUsers")
                          : kind == Groups ? QStringLiteral("BrowseUserGroups")
                                           : QStringLiteral("SelectUser");
        m_g = g;
        setObjectName(g);
        setWindowTitle(translate(g, kind == Users ? QStringLiteral("Browse Users")
                                    : kind == Groups ? QStringLiteral("Browse User Groups")
                                                     : QStringLiteral("List of Users"),
                                 QStringLiteral("Caption")));
        m_tabs = new QTabBar(this);
        m_tabs->setObjectName(QStringLiteral("tabs"));
        QStringList headings;
        // Only the Users list gets a second tab, ordering by login.
        if (kind == Users) {
            m_tabs->addTab(translate(g, QStringLiteral("Order by Operator"), QStringLiteral("?Tab1")));
            m_tabs->addTab(translate(g, QStringLiteral("Order by Login Code"), QStringLiteral("?Tab2")));
            for (const char* h : {"Operator", "Login Code", "Level", "User Group", "Work Group"})
                headings << translate(g, QLatin1String(h), QLatin1String(h));
        } else if (kind == Groups) {
            m_tabs->addTab(translate(g, QStringLiteral("Order by User Group"), QStringLiteral("?Tab1")));
            for (const char* h : {"User Group", "Level"})
                headings << translate(g, QLatin1String(h), QLatin1String(h));
        } else {
            m_tabs->addTab(translate(g, QStringLiteral("Ordered by Surname"), QStringLiteral("?Tab1")));
            for (const char* h : {"First Name", "Surname"})
                headings << translate(g, QLatin1String(h), QLatin1String(h));
        }
        m_list = list(this, headings);
        auto* buttons = new QHBoxLayout;
        // The picker has only Select and Cancel; Select promotes the chosen user.
        if (kind == Picker) {
            buttons->addWidget(new QLabel(translate(g, QStringLiteral("Selected user will get Supervisor status"),
                                                    QStringLiteral("?Note")),
                                          this));
            buttons->addStretch();
            auto* select = button(this, g, "select", "&Select");
            auto* cancel = button(this, g, "cancel", "Cancel");
            buttons->addWidget(select);
            buttons->addWidget(cancel);
            connect(select, &QPushButton::clicked, this, [this] { pick(); });
            connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        } else {
            // Insert, Change and Delete pass requests 1, 2 and 3 to edit.
            for (const auto& [name, text, request] : {std::tuple{"insert", "&Insert", 1}, std::tuple{"change", "&Change", 2},
                                                     std::tuple{"delete", "&Delete", 3}}) {
                auto* b = button(this, g, name, text);
                buttons->addWidget(b);
                const int r = request;
                connect(b, &QPushButton::clicked, this, [this, r] { edit(r); });
            }
            auto* select = button(this, g, "select", "&Select");
            connect(select, &QPushButton::clicked, this, &QDialog::accept);
            buttons->addWidget(select);
            if (kind == Users) {
                auto* groups = button(this, g, "groups", "&User Group Details");
                // Group names shown in the user list may change, so the list is rebuilt after
                // browsing groups.
                connect(groups, &QPushButton::clicked, this, [this] {
                    runBrowseGroups(m_app);
                    refresh();
                });
                buttons->addWidget(groups);
            }
            buttons->addStretch();
            auto* close = button(this, g, "close", kind == Users ? "&Close" : "Cl&ose");
            connect(close, &QPushButton::clicked, this, &QDialog::reject);
            buttons->addWidget(close);
        }
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_tabs);
        layout->addWidget(m_list);
        layout->addLayout(buttons);
        // Switching tabs re-reads and re-sorts the rows.
        connect(m_tabs, &QTabBar::currentChanged, this, [this] { refresh(); });
        refresh();
        prepareWindow(*this);
    }

private:
    void refresh()
    {
        std::vector<OperatorRow> rows;
        std::vector<std::pair<int, QString>> groups;
        // Holds, per operator number, the level and, for Users only, the work group. These are
        // read under the lock so the table can be filled after it is released.
        std::map<int, std::array<int, 2>> rowsOf;  // level, work group
        {
            Guard guard(libraryLock());
            groups = buildGroupChoices();
            TableUse use(Ope);
            if (use.ok()) {
                for (OperatorRow& r : allOperators()) {
                    // Groups keeps group rows; Users and Picker keep user rows.
                    if (r.isGroup() == (m_kind == Groups))
                        rows.push_back(r);
                }
            }
            for (const OperatorRow& r : rows)
                rowsOf[r.number] = {accessValue(m_app, r.number, ItemLevel),
                                    m_kind == Users ? accessValue(m_app, r.number, ItemWorkGroup) : 0};
        }
        // The second tab orders by login, and the stable sort keeps table order among equal
        // logins. The first tab keeps table order.
        if (m_kind == Users && m_tabs->currentIndex() == 1)
            std::stable_sort(rows.begin(), rows.end(), [](const OperatorRow& a, const OperatorRow& b) { return a.login < b.login; });
        m_list->setRowCount(int(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i) {
            const OperatorRow& r = rows[size_t(i)];
            const auto& values = rowsOf[r.number];
            if (m_kind == Users) {
                // Shown as Unknown when no group choice matches. When several match, the last one
                // wins.
                QString groupName = QStringLiteral("Unknown");
                for (const auto& [number, name] : groups) {
                    if (number == r.userGroup)
                        groupName = number == 0 ? translate(m_g, name, name) : name;
                }
                // Names are cut to 30 characters, and the number goes into UserRole for
                // selectedNumber.
                setCell(m_list, i, 0, r.fullName().left(30), r.number);
                setCell(m_list, i, 1, r.plainLogin());
                setCell(m_list, i, 2, levelName(m_g, values[0]));
                setCell(m_list, i, 3, groupName);
                setCell(m_list, i, 4, QString::number(values[1]));
            } else if (m_kind == Groups) {
                setCell(m_list, i, 0, r.firstName, r.number);
                setCell(m_list, i, 1, levelName(m_g, values[0]));
            } else {
                setCell(m_list, i, 0, r.firstName, r.number);
                setCell(m_list, i, 1, r.surname);
            }
        }
        // The first row is selected after every rebuild, so the previous selection is not kept.
        if (m_list->rowCount() > 0)
            m_list->selectRow(0);
    }

    void edit(int request)
    {
        const int op = selectedNumber(m_list);
        // Change and Delete need a selection; Insert passes 0.
        if (request != 1 && op == 0)
            return;
        if (request == 3 && m_kind == Users) {
            Guard guard(libraryLock());
            TableUse use(Ope);
            OperatorRow r;
            // A user whose hook1 is 1 cannot be deleted, and the form is not opened.
            if (use.ok() && findByNumber(op, &r) && r.hook1 == 1) {
                showMessage(QStringLiteral("CantDeleteSuperUser"));
                return;
            }
        }
        if (m_kind == Users)
            runUserForm(m_app, request, op);
        else
            runGroupForm(m_app, request, op);
        // Rebuilds whether the form was accepted or cancelled.
        refresh();
    }

    void pick()
    {
        const int op = selectedNumber(m_list);
        if (op == 0)
            return;
        {
            Guard guard(libraryLock());
            // Promotion writes level 3 directly, without opening the form.
            storeAccess(m_app, op, ItemLevel, 3);
        }
        accept();
    }

    int m_app;
    Kind m_kind;
    QString m_g;
    QTabBar* m_tabs;
    QTableWidget* m_list;
};

bool runForm(int app, int request, int op, bool group)
{
    // The form is built before it is shown because loadValues can refuse to open it.
    OperatorForm form(app, request, op, group);
    if (!form.opens())
        return false;
    return presenter().exec(form) == QDialog::Accepted;
}

}  // namespace

void runSetAccess(int app, const QString& item, const QString& itemList)
{
    // Only level 3 opens this dialog, and other levels get no message.
    if (currentLevel(app) != 3)
        return;
    SetAccessDialog dialog(app, item, itemList);
    presenter().exec(dialog);
}

void runBrowseUsers(int app)
{
    // Shows the AccessRestricted message when the current user is not a Supervisor.
    if (!loggedInSupervisor(app))
        return;
    OperatorList dialog(app, OperatorList::Users);
    presenter().exec(dialog);
}

void runBrowseGroups(int app)
{
    if (!loggedInSupervisor(app))
        return;
    OperatorList dialog(app, OperatorList::Groups);
    presenter().exec(dialog);
}

// Both return true only when the form opened and was accepted.
bool runUserForm(int app, int request, int op) { return runForm(app, request, op, false); }

bool runGroupForm(int app, int request, int op) { return runForm(app, request, op, true); }

// No level check is made. Returns true only if a user was selected and promoted.
bool runUserPicker(int app)
{
    OperatorList dialog(app, OperatorList::Picker);
    return presenter().exec(dialog) == QDialog::Accepted;
}

}  // namespace hal::security
