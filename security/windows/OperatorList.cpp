// The lists: "Browse Users", "Browse User Groups" and the picker "List of Users".
#include "core/Access.h"
#include "core/HostGui.h"
#include "core/Messages.h"
#include "core/State.h"
#include "core/Tables.h"
#include "core/Users.h"
#include "errors/Presenter.h"
#include "windows/DialogParts.h"
#include "windows/Windows.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace hal::security {

namespace {

// One dialog for three lists: users, user groups, and a picker of users; each kind builds its own
// tabs, headings and buttons, and refresh fills the rows.
class OperatorList : public QDialog {
public:
    enum Kind { Users, Groups, Picker };

    OperatorList(int app, Kind kind)
        : m_app(app), m_kind(kind), m_g(kind == Users    ? QStringLiteral("BrowseUsers")
                                        : kind == Groups ? QStringLiteral("BrowseUserGroups")
                                                         : QStringLiteral("SelectUser"))
    {
        setObjectName(m_g);
        setWindowTitle(translate(m_g,
                                 kind == Users    ? QStringLiteral("Browse Users")
                                 : kind == Groups ? QStringLiteral("Browse User Groups")
                                                  : QStringLiteral("List of Users"),
                                 QStringLiteral("Caption")));
        // The tabs hold no pages; they only choose the sort order, and switching tabs refills the
        // list.
        m_tabs = new QTabBar(this);
        m_tabs->setObjectName(QStringLiteral("tabs"));
        QStringList headings;
        if (kind == Users) {
            m_tabs->addTab(translate(m_g, QStringLiteral("Order by Operator"), QStringLiteral("?Tab1")));
            m_tabs->addTab(translate(m_g, QStringLiteral("Order by Login Code"), QStringLiteral("?Tab2")));
            for (const char* h : {"Operator", "Login Code", "Level", "User Group", "Work Group"})
                headings << translate(m_g, QLatin1String(h), QLatin1String(h));
        } else if (kind == Groups) {
            m_tabs->addTab(translate(m_g, QStringLiteral("Order by User Group"), QStringLiteral("?Tab1")));
            for (const char* h : {"User Group", "Level"})
                headings << translate(m_g, QLatin1String(h), QLatin1String(h));
        } else {
            m_tabs->addTab(translate(m_g, QStringLiteral("Ordered by Surname"), QStringLiteral("?Tab1")));
            for (const char* h : {"First Name", "Surname"})
                headings << translate(m_g, QLatin1String(h), QLatin1String(h));
        }
        m_list = makeList(this, headings);
        auto* buttons = new QHBoxLayout;
        if (kind == Picker) {
            buttons->addWidget(new QLabel(
                translate(m_g, QStringLiteral("Selected user will get Supervisor status"), QStringLiteral("?Note")),
                this));
            buttons->addStretch();
            auto* select = makeButton(this, m_g, "select", "&Select");
            auto* cancel = makeButton(this, m_g, "cancel", "Cancel");
            buttons->addWidget(select);
            buttons->addWidget(cancel);
            connect(select, &QPushButton::clicked, this, [this] { pick(); });
            connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        } else {
            // Insert, Change and Delete each call edit with their own request.
            for (const auto& [name, text, request] :
                 {std::tuple{"insert", "&Insert", RequestInsert}, std::tuple{"change", "&Change", RequestChange},
                  std::tuple{"delete", "&Delete", RequestDelete}}) {
                auto* b = makeButton(this, m_g, name, text);
                buttons->addWidget(b);
                // Copied into a plain variable so the lambda can capture it by value; a structured
                // binding cannot be captured in C++17.
                const Request r = request;
                connect(b, &QPushButton::clicked, this, [this, r] { edit(r); });
            }
            auto* select = makeButton(this, m_g, "select", "&Select");
            // Select just closes the browse list as accepted; nothing is read from the selection.
            connect(select, &QPushButton::clicked, this, &QDialog::accept);
            buttons->addWidget(select);
            if (kind == Users) {
                auto* groups = makeButton(this, m_g, "groups", "&User Group Details");
                connect(groups, &QPushButton::clicked, this, [this] {
                    runBrowseGroups(m_app);
                    // Refilled after the group list closes, since group names or levels may have
                    // changed there.
                    refresh();
                });
                buttons->addWidget(groups);
            }
            buttons->addStretch();
            auto* close = makeButton(this, m_g, "close", kind == Users ? "&Close" : "Cl&ose");
            connect(close, &QPushButton::clicked, this, &QDialog::reject);
            buttons->addWidget(close);
        }
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_tabs);
        layout->addWidget(m_list);
        layout->addLayout(buttons);
        connect(m_tabs, &QTabBar::currentChanged, this, [this] { refresh(); });
        refresh();
        prepareWindow(*this);
    }

private:
    // Rows come from listOperators in its own order, kept unless the Users list is on its second
    // tab, where a stable sort by login leaves equal logins in that order.
    void refresh()
    {
        std::vector<OperatorRow> rows;
        const std::vector<std::pair<int, QString>> groups = buildGroupChoices();
        std::map<int, std::array<int, 2>> rowsOf;  // level, work group
        for (OperatorRow& r : listOperators()) {
            // Group rows go to the Groups list; every other row goes to Users and to the picker.
            if (r.isGroup() == (m_kind == Groups))
                rows.push_back(r);
        }
        {
            // All access values are read in one block under the library lock; the work group is
            // read only for Users and is 0 otherwise.
            Guard guard(libraryLock());
            for (const OperatorRow& r : rows)
                rowsOf[r.number] = {accessValue(m_app, r.number, ItemLevel),
                                    m_kind == Users ? accessValue(m_app, r.number, ItemWorkGroup) : 0};
        }
        if (m_kind == Users && m_tabs->currentIndex() == 1)
            std::stable_sort(rows.begin(), rows.end(),
                             [](const OperatorRow& a, const OperatorRow& b) { return a.login < b.login; });
        m_list->setRowCount(int(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i) {
            const OperatorRow& r = rows[size_t(i)];
            const auto& values = rowsOf[r.number];
            if (m_kind == Users) {
                // Stays "Unknown" when the row's user group has no entry among the choices.
                QString groupName = QStringLiteral("Unknown");
                for (const auto& [number, name] : groups) {
                    if (number == r.userGroup)
                        groupName = number == 0 ? translate(m_g, name, name) : name;
                }
                // The name is cut to 30 characters; the row number is stored with the first cell
                // so selectedNumber can find the record.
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
        // Selecting the first row means Change, Delete and Select act on a row without a click.
        if (m_list->rowCount() > 0)
            m_list->selectRow(0);
    }

    void edit(Request request)
    {
        const int op = selectedNumber(m_list);
        // 0 means nothing is selected; only insert goes ahead without a row.
        if (request != RequestInsert && op == 0)
            return;
        // The super user cannot be deleted from the list; the form is never opened for it.
        if (request == RequestDelete && m_kind == Users && isSuperUser(op)) {
            showMessage(QStringLiteral("CantDeleteSuperUser"));
            return;
        }
        if (m_kind == Users)
            runUserForm(m_app, request, op);
        else
            runGroupForm(m_app, request, op);
        // Refilled whether or not the form saved anything.
        refresh();
    }

    void pick()
    {
        const int op = selectedNumber(m_list);
        if (op == 0)
            return;
        // Supervisor status is granted as soon as Select is pressed, and the picker closes as
        // accepted.
        grantSupervisor(m_app, op);
        accept();
    }

    int m_app;
    Kind m_kind;
    QString m_g;
    QTabBar* m_tabs;
    QTableWidget* m_list;
};

}  // namespace

void runBrowseUsers(int app)
{
    // Both browse lists open only for a logged-in Supervisor of the application.
    if (!loggedInSupervisor(app) || !mayOpenWindow(QStringLiteral("Browse Users")))
        return;
    OperatorList dialog(app, OperatorList::Users);
    presenter().exec(dialog);
}

void runBrowseGroups(int app)
{
    if (!loggedInSupervisor(app) || !mayOpenWindow(QStringLiteral("Browse User Groups")))
        return;
    OperatorList dialog(app, OperatorList::Groups);
    presenter().exec(dialog);
}

// Unlike the browse lists, the picker does not check for a logged-in Supervisor; true only when a
// user was picked and granted Supervisor status.
bool runUserPicker(int app)
{
    if (!mayOpenWindow(QStringLiteral("List of Users")))
        return false;
    OperatorList dialog(app, OperatorList::Picker);
    return presenter().exec(dialog) == QDialog::Accepted;
}

}  // namespace hal::security
