// The user form and the group form ("Update Users"): what they show and which choices they
// allow; what they read and write is in core/OperatorEdit.
#include "core/HostGui.h"
#include "core/Messages.h"
#include "core/OperatorEdit.h"
#include "core/State.h"
#include "errors/Presenter.h"
#include "qelvix.h"
#include "store/Table.h"
#include "windows/DialogParts.h"
#include "windows/Windows.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace hal::security {

namespace {

// Dialog for one operator row or one user-group row, serving insert, change and delete alike;
// group mode keeps every widget but hides or leaves unused the ones a group lacks, and m_g names
// both the object and the translation section used for every text.
class OperatorForm : public QDialog {
public:
    OperatorForm(int app, Request request, int op, bool group)
        : m_app(app), m_request(request), m_group(group),
          m_g(group ? QStringLiteral("UpdateUserGroups") : QStringLiteral("UpdateUsers"))
    {
        setObjectName(m_g);
        // Also fills m_choices, which the title and the combo boxes below are built from, so it
        // must run before any widget is made.
        m_edit = loadOperatorEdit(app, op, request == RequestInsert, group, &m_choices);
        setWindowTitle(translate(m_g, QStringLiteral("Update Users"), QStringLiteral("Caption")) + QStringLiteral(" - ")
                       + m_choices.appName);

        auto* form = new QFormLayout;
        m_first = new QLineEdit(m_edit.row.firstName, this);
        m_first->setObjectName(QStringLiteral("firstName"));
        m_first->setMaxLength(20);
        m_surname = new QLineEdit(m_edit.row.surname, this);
        m_surname->setObjectName(QStringLiteral("surname"));
        m_surname->setMaxLength(20);
        // A new record always starts with an empty login, whatever the loaded row holds.
        m_login = new QLineEdit(request == RequestInsert ? QString() : m_edit.row.plainLogin(), this);
        m_login->setObjectName(QStringLiteral("login"));
        m_login->setMaxLength(12);
        m_default = new QComboBox(this);
        m_default->setObjectName(QStringLiteral("defaultAccess"));
        // Each entry carries its access value as item data: 3 for All Access, 0 for No Access, and
        // each copy source as its number negated, which pressOk passes on unchanged; loadValues
        // only ever selects 0 or 3.
        m_default->addItem(translate(m_g, QStringLiteral("All Access"), QStringLiteral("All Access")), 3);
        m_default->addItem(translate(m_g, QStringLiteral("No Access"), QStringLiteral("No Access")), 0);
        for (const auto& [number, login] : m_choices.copyChoices)
            m_default->addItem(login, -number);
        m_groupList = new QComboBox(this);
        m_groupList->setObjectName(QStringLiteral("userGroup"));
        // Only the entry numbered 0 has its name translated; other group names are shown as
        // stored.
        for (const auto& [number, name] : m_choices.groups)
            m_groupList->addItem(number == 0 ? translate(m_g, name, name) : name, number);
        m_workGroup = new QSpinBox(this);
        m_workGroup->setObjectName(QStringLiteral("workGroup"));
        m_workGroup->setRange(-2147483647, 2147483647);

        // In group mode the group's name is entered in m_first; surname and login stay hidden but
        // still hold the loaded row's text, which pressOk writes back as it stands.
        if (group) {
            form->addRow(translate(m_g, QStringLiteral("User Group Name"), QStringLiteral("?GroupName")), m_first);
            m_surname->hide();
            m_login->hide();
            m_groupList->hide();
        } else {
            form->addRow(translate(m_g, QStringLiteral("&First Name"), QStringLiteral("?FirstName")), m_first);
            form->addRow(translate(m_g, QStringLiteral("&Surname"), QStringLiteral("?Surname")), m_surname);
            auto* loginRow = new QHBoxLayout;
            loginRow->addWidget(m_login);
            loginRow->addWidget(new QLabel(
                translate(m_g, QStringLiteral("This is also the"), QStringLiteral("?Note1")) + QLatin1Char('\n')
                    + translate(m_g, QStringLiteral("first password."), QStringLiteral("?Note2")),
                this));
            // A row that holds a layout gets a label without a buddy, which would draw the
            // mnemonic's '&' as it stands: the label is made here with its entry as buddy.
            auto* loginLabel = new QLabel(translate(m_g, QStringLiteral("&Login "), QStringLiteral("?Login")), this);
            loginLabel->setBuddy(m_login);
            form->addRow(loginLabel, loginRow);
        }
        form->addRow(translate(m_g, QStringLiteral("&Default Access"), QStringLiteral("?DefaultAccess")), m_default);
        if (!group)
            form->addRow(translate(m_g, QStringLiteral("&User Group"), QStringLiteral("?UserGroup")), m_groupList);
        form->addRow(translate(m_g, QStringLiteral("&Workgroup"), QStringLiteral("?Workgroup")), m_workGroup);

        auto* levels = new QHBoxLayout;
        m_levels = new QButtonGroup(this);
        // Group mode offers two levels; a user gets four, so Supervisor and Inquirer buttons exist
        // only for users.
        const std::vector<std::pair<int, const char*>> choices =
            group ? std::vector<std::pair<int, const char*>>{{DS_LEVEL_OPERATOR, "levelOperator"},
                                                             {DS_LEVEL_NO_ACCESS, "levelNoAccess"}}
                  : std::vector<std::pair<int, const char*>>{{DS_LEVEL_SUPERVISOR, "levelSupervisor"},
                                                             {DS_LEVEL_OPERATOR, "levelOperator"},
                                                             {DS_LEVEL_INQUIRER, "levelInquirer"},
                                                             {DS_LEVEL_NO_ACCESS, "levelNoAccess"}};
        for (const auto& [level, name] : choices) {
            auto* radio = new QRadioButton(levelName(m_g, level), this);
            radio->setObjectName(QLatin1String(name));
            // The button id is the level itself, so checkedId() and levelButton() map straight
            // between buttons and levels.
            m_levels->addButton(radio, level);
            levels->addWidget(radio);
        }
        m_levelLabel = new QLabel(
            translate(m_g, group ? QStringLiteral("Level") : QStringLiteral("Le&vel"), QStringLiteral("?Level")), this);
        form->addRow(m_levelLabel, levels);

        auto* ok = makeButton(this, m_g, "ok", "&OK");
        auto* cancel = makeButton(this, m_g, "cancel", "&Cancel");
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] { pressOk(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Only a click re-checks which entries are enabled; setChecked calls made in code do not
        // emit idClicked, hence the direct call at the end of loadValues.
        connect(m_levels, &QButtonGroup::idClicked, this, [this](int) { applyLevelRules(); });
        // Runs after every widget and connection exists, since it fills, checks and disables them
        // and may mark the form as refusing to open.
        loadValues();
        prepareWindow(*this);
    }

    // False when the form refuses to open (the last Supervisor's delete).
    bool opens() const { return m_opens; }

private:
    // Null for a level with no button, such as Supervisor in group mode, so callers either test
    // the result or only ask in user mode.
    QAbstractButton* levelButton(int level) const { return m_levels->button(level); }

    void loadValues()
    {
        const int level = m_edit.level;
        const int groupIndex = m_groupList->findData(m_edit.userGroup);
        m_groupList->setCurrentIndex(groupIndex >= 0 ? groupIndex : 0);
        const int defaultIndex = m_default->findData(m_edit.defaultAccess == 0 ? 0 : 3);
        m_default->setCurrentIndex(defaultIndex >= 0 ? defaultIndex : 0);
        m_workGroup->setValue(m_edit.workGroup);
        // A stored level that has no button falls back to the first option shown.
        if (levelButton(level))
            levelButton(level)->setChecked(true);
        else
            m_levels->buttons().first()->setChecked(true);
        // The level's mnemonic goes to the option chosen when the form opens; the arrow keys move
        // from there between the options.
        m_levelLabel->setBuddy(m_levels->checkedButton());

        const int supervisors = m_choices.supervisors;
        const int users = m_choices.users;
        // True for an existing user who is a Supervisor while at most one Supervisor is counted,
        // i.e. the last one.
        const bool onlySupervisor =
            !m_group && m_request != RequestInsert && level == DS_LEVEL_SUPERVISOR && supervisors <= 1;
        m_lockedSupervisor = false;
        if (!m_group && m_request == RequestInsert && supervisors == 0) {
            // The first user of an application is its Supervisor.
            levelButton(DS_LEVEL_SUPERVISOR)->setChecked(true);
            m_lockedSupervisor = true;
        }
        // The last Supervisor stays locked at that level while any other user exists; with users
        // at 1 the lock is skipped and only the narrower rule further down applies.
        if (onlySupervisor && users > 1)
            m_lockedSupervisor = true;
        // A row whose hook1 is 1 is always shown and locked as Supervisor, whatever its stored
        // level.
        if (!m_group && m_edit.row.hook1 == 1) {
            levelButton(DS_LEVEL_SUPERVISOR)->setChecked(true);
            m_lockedSupervisor = true;
        }
        // An existing login cannot be changed; on insert and delete it stays editable here (delete
        // disables it below).
        if (m_request == RequestChange)
            m_login->setReadOnly(true);
        if (m_request == RequestDelete) {
            // Refusing here, in the constructor, lets runForm skip exec; the message names why,
            // and nothing else is set up.
            if (onlySupervisor && users > 1) {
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
            // Returns before applyLevelRules, so every entry stays disabled and OK only asks to
            // delete.
            return;
        }
        // Example: the sole user, who is also the sole Supervisor, on change: no lock applies, but
        // Operator and Inquirer are disabled, leaving Supervisor and No Access to choose from.
        if (!m_group && level == DS_LEVEL_SUPERVISOR && supervisors <= 1 && m_request == RequestChange) {
            levelButton(DS_LEVEL_OPERATOR)->setEnabled(false);
            levelButton(DS_LEVEL_INQUIRER)->setEnabled(false);
        }
        if (m_lockedSupervisor) {
            for (QAbstractButton* b : m_levels->buttons())
                b->setEnabled(false);
        }
        applyLevelRules();
    }

    void applyLevelRules()
    {
        const int level = m_levels->checkedId();
        m_groupList->setEnabled(level == DS_LEVEL_OPERATOR);
        // Group and default access apply only to the Operator level; on a new first user, already
        // locked as Supervisor, default access is kept disabled as well.
        m_default->setEnabled(level == DS_LEVEL_OPERATOR && !(m_request == RequestInsert && m_lockedSupervisor));
    }

    // An empty entry takes the cursor with a beep; true when none is empty.
    bool entriesFilled()
    {
        // A group needs only its name; a user needs first name, surname and login, checked in that
        // order so focus lands on the first empty one.
        const std::vector<QLineEdit*> required =
            m_group ? std::vector<QLineEdit*>{m_first} : std::vector<QLineEdit*>{m_first, m_surname, m_login};
        for (QLineEdit* e : required) {
            if (e->text().trimmed().isEmpty()) {
                e->setFocus();
                QApplication::beep();
                return false;
            }
        }
        return true;
    }

    void pressOk()
    {
        if (m_request == RequestDelete) {
            deleteRecord();
            return;
        }
        if (!entriesFilled())
            return;
        // Works on a copy, so a failed save leaves m_edit as loaded and a second OK starts from
        // the same base.
        OperatorEdit edit = m_edit;
        edit.row.firstName = m_first->text();
        edit.row.surname = m_surname->text();
        edit.login = m_login->text();
        edit.level = m_levels->checkedId();
        edit.defaultAccess = m_default->currentData().toInt();
        // A group always saves user group 0, whatever the hidden list shows.
        edit.userGroup = m_group ? 0 : m_groupList->currentData().toInt();
        edit.workGroup = m_workGroup->value();
        const OperatorWrite written = saveOperatorEdit(m_app, edit);
        // A duplicate key leaves the form open with its entries, so the user can change the key
        // named in the message and press OK again.
        if (written.code == store::DuplicateKey) {
            showBox(translate(m_g, QStringLiteral("Adding this record creates a duplicate entry for the key:"),
                              QStringLiteral("DuplicateKey"))
                        + QLatin1Char(' ') + written.keyName,
                    MessageIcon::Warning, ButtonOk, ButtonOk,
                    translate(m_g, QStringLiteral("Record Insert Error"), QStringLiteral("Record Insert Error")));
            return;
        }
        if (written.code != store::Ok) {
            if (m_group) {
                // A failed group save asks whether to end the program, defaulting to No; a failed
                // user save only warns, titled by request.
                const int answer = showBox(QStringLiteral("Updating User Group Details : ") + written.errorText
                                               + QStringLiteral("||End the program?"),
                                           MessageIcon::Critical, ButtonYes | ButtonNo, ButtonNo);
                if (answer == ButtonYes)
                    endHost(3);
            } else {
                showBox(written.errorText, MessageIcon::Warning, ButtonOk, ButtonOk,
                        m_request == RequestInsert ? QStringLiteral("Record Insert Error")
                                                   : QStringLiteral("Update Operation Error"));
            }
            return;
        }
        // The dialog closes as accepted only when the save reports Ok.
        accept();
    }

    void deleteRecord()
    {
        const QString question =
            translate(m_g, QStringLiteral("Do you want to delete the record ?"), QStringLiteral("DeleteRecord"));
        translate(m_g, QStringLiteral("Yes|No"), QStringLiteral("DeleteRecordButtons"));
        // Asks again after each failed delete, until the user answers No (the form stays open) or
        // the delete succeeds and the form closes as accepted.
        while (showBox(question, MessageIcon::Question, ButtonYes | ButtonNo, ButtonNo) == ButtonYes) {
            const OperatorWrite written = deleteOperatorRecord(m_app, m_edit.row.number);
            if (written.code == store::Ok) {
                accept();
                return;
            }
            showBox(written.errorText, MessageIcon::Warning, ButtonOk, ButtonOk,
                    QStringLiteral("Delete Operation Error"));
        }
    }

    int m_app;
    Request m_request;
    bool m_group;
    QString m_g;
    // Cleared only by loadValues for the refused delete of the last Supervisor; runForm reads it
    // through opens().
    bool m_opens = true;
    // Set by loadValues whenever the level must stay Supervisor; disables every level button and,
    // on insert, the default access.
    bool m_lockedSupervisor = false;
    OperatorEdit m_edit;
    OperatorEditChoices m_choices;
    QLineEdit* m_first;
    QLineEdit* m_surname;
    QLineEdit* m_login;
    QComboBox* m_default;
    QComboBox* m_groupList;
    QSpinBox* m_workGroup;
    QButtonGroup* m_levels;
    QLabel* m_levelLabel;
};

// Order matters: the window check first, then construction, which may already show the refusal
// message, then exec only for a form that opens; true only when the form was accepted.
bool runForm(int app, Request request, int op, bool group)
{
    if (!mayOpenWindow(QStringLiteral("Update Users")))
        return false;
    OperatorForm form(app, request, op, group);
    if (!form.opens())
        return false;
    return presenter().exec(form) == QDialog::Accepted;
}

}  // namespace

// User and group forms differ only in the group flag passed on.
bool runUserForm(int app, Request request, int op) { return runForm(app, request, op, false); }

bool runGroupForm(int app, Request request, int op) { return runForm(app, request, op, true); }

}  // namespace hal::security
