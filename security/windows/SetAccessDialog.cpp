// "Set User Access": one item's 32 entries for every operator and group, flipped cell by cell.
#include "core/Access.h"
#include "core/HostGui.h"
#include "core/Login.h"
#include "core/Messages.h"
#include "core/State.h"
#include "core/Users.h"
#include "errors/Presenter.h"
#include "qelvix.h"
#include "windows/DialogParts.h"
#include "windows/Windows.h"

#include <QBoxLayout>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

namespace hal::security {

namespace {

class SetAccessDialog : public QDialog {
public:
    // The item name is turned into its number once, under the library lock, and that number is
    // used by every later read and toggle.
    SetAccessDialog(int app, const QString& item, const QString& itemList) : m_app(app)
    {
        setObjectName(m_g);
        setWindowTitle(translate(m_g, QStringLiteral("Set User Access"), QStringLiteral("Caption")));
        {
            Guard guard(libraryLock());
            m_item = itemNumber(app, item);
        }
        // Takes the first 32 '|'-separated names, pads with empty strings to exactly 32 and cuts
        // each to 20 characters. For example, "Read|Write" gives two named entries and 30 empty
        // ones.
        m_entries = itemList.split(QLatin1Char('|')).mid(0, 32);
        while (m_entries.size() < 32)
            m_entries << QString();
        QStringList headings{translate(m_g, QStringLiteral("Operator Name"), QStringLiteral("?OperatorName"))};
        for (QString& e : m_entries) {
            e = e.left(20);
            headings << (e.isEmpty() ? QString() : translate(m_g, e, e));
        }
        m_list = makeList(this, headings);
        // Single cells rather than rows are selected, since each cell stands for one bit.
        m_list->setSelectionBehavior(QAbstractItemView::SelectItems);
        // Column c+1 shows bit c of the access value. Columns of empty entries are hidden, and
        // flip refuses them, so only named bits can be seen or changed.
        for (int c = 0; c < 32; ++c)
            m_list->setColumnHidden(c + 1, m_entries[c].isEmpty());
        m_list->installEventFilter(this);
        auto* users = makeButton(this, m_g, "Users", "&Users");
        auto* ok = makeButton(this, m_g, "ok", "&OK");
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
            // Space, Return, Enter or Ctrl+F8 toggles the current cell, and a single letter jumps
            // to a matching row. Both are consumed so the table does not also act on them.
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
    QString yesNo(bool on) const
    {
        return on ? translate(m_g, QStringLiteral("Yes"), QStringLiteral("Yes"))
                  : translate(m_g, QStringLiteral("No"), QStringLiteral("No"));
    }

    void refresh()
    {
        // Rows and cells are rebuilt from scratch. m_surnames is kept parallel to the rows for
        // locate, holding a group's first name in place of a surname.
        const std::vector<OperatorRow> rows = listOperators();
        m_list->setRowCount(int(rows.size()));
        m_surnames.clear();
        for (int r = 0; r < int(rows.size()); ++r) {
            const OperatorRow& op = rows[size_t(r)];
            const QString name = op.isGroup()
                                     ? op.firstName + QLatin1Char(' ')
                                           + translate(m_g, QStringLiteral("(Group)"), QStringLiteral("?Group"))
                                     : op.fullName();
            setCell(m_list, r, 0, name, op.number);
            m_surnames << (op.isGroup() ? op.firstName : op.surname);
            int value = 0;
            {
                Guard guard(libraryLock());
                // The lock is held per row, only around the access read.
                value = accessValue(m_app, op.number, m_item);
            }
            // For example, a value of 5 shows Yes in columns 1 and 3 and No in every other named
            // column; hidden columns get empty text.
            for (int c = 0; c < 32; ++c)
                setCell(m_list, r, c + 1, m_entries[c].isEmpty() ? QString() : yesNo(value & (1 << c)));
        }
        // Moves to the first bit column only when nothing is current, so a refresh keeps an
        // existing cursor position.
        if (m_list->rowCount() > 0 && m_list->currentRow() < 0)
            m_list->setCurrentCell(0, 1);
    }

    void flip(int row, int column)
    {
        // Ignores the name column, columns past 32 and unnamed entries.
        if (row < 0 || column < 1 || column > 32 || m_entries[column - 1].isEmpty())
            return;
        // The operator number comes from the UserRole data of the row's name cell. Only this
        // cell's text is reset, from the result of toggleAccessEntry.
        const int op = m_list->item(row, 0)->data(Qt::UserRole).toInt();
        m_list->item(row, column)->setText(yesNo(toggleAccessEntry(m_app, op, m_item, column)));
    }

    void locate(QChar letter)
    {
        // Picks the first row in list order whose surname starts with the letter, ignoring case.
        // The column is kept but never becomes the name column, and with no match the cursor stays
        // where it was.
        for (int r = 0; r < m_surnames.size(); ++r) {
            if (m_surnames[r].startsWith(letter, Qt::CaseInsensitive)) {
                m_list->setCurrentCell(r, std::max(1, m_list->currentColumn()));
                return;
            }
        }
    }

    // Translation group for every text in this dialog.
    const QString m_g = QStringLiteral("ds_SetAccess");
    int m_app;
    int m_item = 0;
    QStringList m_entries;
    QStringList m_surnames;
    QTableWidget* m_list;
};

}  // namespace

void runSetAccess(int app, const QString& item, const QString& itemList)
{
    // Opens only at level DS_LEVEL_SUPERVISOR and when mayOpenWindow allows this window; otherwise
    // it returns without a message.
    if (currentLevel(app) != DS_LEVEL_SUPERVISOR || !mayOpenWindow(QStringLiteral("Set User Access")))
        return;
    SetAccessDialog dialog(app, item, itemList);
    presenter().exec(dialog);
}

}  // namespace hal::security
