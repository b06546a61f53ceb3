#pragma once
// The question a multi-day job raises when one of its days is changed or deleted: the whole
// job, or just this day's entry.
#include "diary/TwoChoiceQuestion.h"

namespace hal::app {

class DiaryData;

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

// After a job-day was deleted: when other days of its job remain, asks whether to delete the
// whole job or just that day, and deletes the rest for "Whole Job".
void offerWholeJobDelete(DiaryData& data, const QString& blockId, QWidget* parent);

}  // namespace hal::app
