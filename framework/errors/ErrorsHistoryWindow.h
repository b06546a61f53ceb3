#pragma once
// "Errors History": the messages gathered so far, shown instead of a message box when the
// history is kept and a message of the history view level arrives. The window offers the
// buttons of that message's level and ends with the chosen button's bit as its result.
#include "errors/ErrorManager.h"

#include <QDialog>
#include <vector>

class QDialogButtonBox;
class QTableWidget;

namespace hal {

class ErrorsHistoryWindow : public QDialog {
    Q_OBJECT
public:
    ErrorsHistoryWindow(const std::vector<HistoryEntry>& history, int buttons, QWidget* parent = nullptr);

    QTableWidget* list() const { return m_list; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    QTableWidget* m_list = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

}  // namespace hal
