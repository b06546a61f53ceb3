#pragma once
// Everything that would stop and wait for a person goes through the presenter: message boxes,
// modal child windows and the standard pickers. The real presenter shows them; the scripted
// presenter used by tests answers from a script without running a modal loop.
#include <QString>
#include <QStringList>
#include <memory>

class QDialog;
class QWidget;

namespace hal {

enum class MessageIcon { None, Information, Question, Warning, Critical };

// Buttons as bits; a message offers a set of them and the answer is one of them.
enum Button : int {
    ButtonOk = 0x01,
    ButtonYes = 0x02,
    ButtonNo = 0x04,
    ButtonCancel = 0x08,
    ButtonAbort = 0x10,
    ButtonRetry = 0x20,
    ButtonIgnore = 0x40,
};

struct Message {
    QString title;
    QString text;  // already expanded: "|" has become a line break
    MessageIcon icon = MessageIcon::None;
    int buttons = ButtonOk;
    int defaultButton = ButtonOk;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Shows the message and returns the button chosen.
    virtual int message(const Message& message) = 0;
    // Runs a modal child window and returns its result (QDialog::Accepted / Rejected or the
    // window's own done() code). The dialog is fully built before this is called.
    virtual int exec(QDialog& dialog) = 0;
    // Standard pickers; an empty result means the person cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& caption, const QString& start) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& start,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& start,
                                 const QString& filter) = 0;
};

// The presenter in force for the whole process; the real one until a test installs its own.
Presenter& presenter();
// Installs a presenter (the previous one is destroyed); nullptr restores the real one.
void setPresenter(std::unique_ptr<Presenter> presenter);

// Turns the system's message notation into display text: "|" is a line break, "||" an empty line.
QString expandLineBreaks(const QString& text);

}  // namespace hal
