#pragma once
// The question a multi-day job raises when one of its days is changed or deleted: the whole
// job, or just this day's entry.
#include "diary/TwoChoiceQuestion.h"

namespace hal::app {

class WholeJobQuestion : public TwoChoiceQuestion {
public:
    enum Answer { WholeJob = 10, ThisDay = 11 };
    // `objectName` names the window for the scripted presenter; `wholeIsDefault` chooses the
    // default button.
    WholeJobQuestion(const QString& objectName, const QString& title, const QString& text, bool wholeIsDefault,
                     QWidget* parent = nullptr);
};

// Beeps and asks; true for "Whole Job".
bool askWholeJob(const QString& objectName, const QString& title, const QString& text, bool wholeIsDefault,
                 QWidget* parent);

}  // namespace hal::app
