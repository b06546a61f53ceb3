/*
 * Builds the Errors History dialog from a copy of the history entries and a mask of button bits.
 * Each entry becomes one read-only row of message text and category. Each offered button closes
 * the dialog with its own bit as the result code, which a presenter's exec() then hands back to
 * the caller.
 */
#include "errors/ErrorsHistoryWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace hal {

ErrorsHistoryWindow::ErrorsHistoryWindow(const std::vector<HistoryEntry>& history, int buttons, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ErrorsHistory"));
    setWindowTitle(QStringLiteral("Errors History"));

    m_list = new QTableWidget(int(history.size()), 2, this);
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Message"), QStringLiteral("Category")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setWordWrap(true);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Rows follow the vector's order. The "|" marks in the text become line breaks, so a wrapped
    // row keeps the layout the message would have in a box.
    for (int row = 0; row < int(history.size()); ++row) {
        m_list->setItem(row, 0, new QTableWidgetItem(expandLineBreaks(history[row].text)));
        m_list->setItem(row, 1, new QTableWidgetItem(history[row].category));
    }
    m_list->resizeRowsToContents();
    // Scrolls to the last row; an empty list skips this.
    if (!history.empty())
        m_list->scrollToBottom();

    m_buttons = new QDialogButtonBox(this);
    static const struct {
        int bit;
        QDialogButtonBox::StandardButton button;
        const char* name;
    } map[] = {{ButtonOk, QDialogButtonBox::Ok, "okButton"},
               {ButtonYes, QDialogButtonBox::Yes, "yesButton"},
               {ButtonNo, QDialogButtonBox::No, "noButton"},
               {ButtonCancel, QDialogButtonBox::Cancel, "cancelButton"}};
    for (const auto& entry : map) {
        // Only Ok, Yes, No and Cancel can be offered here; any other bits in the mask add no
        // button.
        if (!(buttons & entry.bit))
            continue;
        QPushButton* button = m_buttons->addButton(entry.button);
        button->setObjectName(QLatin1String(entry.name));
        const int bit = entry.bit;
        connect(button, &QPushButton::clicked, this, [this, bit] { done(bit); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_buttons);
    resize(560, 320);
}

}  // namespace hal
