#pragma once
// The question before a truck or a person is removed: most of the time the office wants them
// out of the pick lists but still named on old jobs, so hiding ("Archive") is the default and
// a real delete the exception.
#include "diary/TwoChoiceQuestion.h"

namespace hal::app {

class RemoveQuestion : public TwoChoiceQuestion {
public:
    enum Answer { Closed = 0, Archive = 10, Delete = 11 };
    // `objectName` names the window for the scripted presenter.
    RemoveQuestion(const QString& objectName, const QString& title, const QString& text, QWidget* parent = nullptr);
};

// Beeps and asks; a window closed without an answer removes nothing (Closed).
RemoveQuestion::Answer askRemove(const QString& objectName, const QString& title, const QString& text, QWidget* parent);

}  // namespace hal::app
