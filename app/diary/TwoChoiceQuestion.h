#pragma once
// A question with an information icon and two answers in the system's own words (not Yes and
// No), for the choices the office meets often enough to want the words spelled out.
#include <QDialog>

namespace hal::app {

class TwoChoiceQuestion : public QDialog {
public:
    struct Choice {
        QString caption;
        QString objectName;
        int code;  // what the window ends with when chosen (not 0 or 1: those are closing)
    };
    // `objectName` names the window for the scripted presenter.
    TwoChoiceQuestion(const QString& objectName, const QString& title, const QString& text, const Choice& first,
                      const Choice& second, bool firstIsDefault, QWidget* parent = nullptr);
};

// Beeps and runs the question through the presenter; the chosen code, or the window's own
// result when it was closed without an answer.
int askTwoChoice(TwoChoiceQuestion& question);

}  // namespace hal::app
