/*
 * Specialises the two-choice question to "Whole Job" (10) and "This Day" (11).
 * `offerWholeJobDelete` asks it after a day of a multi-day job is deleted and removes the rest of
 * the job on "Whole Job".
 */
#include "diary/WholeJobQuestion.h"

#include "data/JobDays.h"

namespace hal::app {

WholeJobQuestion::WholeJobQuestion(const QString& objectName, const QString& title, const QString& text,
                                   bool wholeIsDefault, QWidget* parent)
    : TwoChoiceQuestion(objectName, title, text, {QStringLiteral("Whole Job"), QStringLiteral("WholeJob"), WholeJob},
                        {QStringLiteral("This Day"), QStringLiteral("ThisDay"), ThisDay}, wholeIsDefault, parent)
{
}

bool askWholeJob(const QString& objectName, const QString& title, const QString& text, bool wholeIsDefault,
                 QWidget* parent)
{
    WholeJobQuestion question(objectName, title, text, wholeIsDefault, parent);
    // Codes 10 and 11 stay clear of 0 and 1, so closing the window is read as "This Day" rather
    // than as an answer of its own.
    return askTwoChoice(question) == WholeJobQuestion::WholeJob;
}

void offerWholeJobDelete(DiaryData& data, const QString& blockId, QWidget* parent)
{
    // With an empty block id, or no days left in the job, there is no question to ask.
    if (blockId.isEmpty() || !jobHasDays(data, blockId))
        return;  // the last day of the job is gone: nothing to ask
    // Whole Job is the default button. The '|' marks in the text pass through `expandLineBreaks`
    // in the base constructor.
    if (!askWholeJob(
            QStringLiteral("MultiDayDelete"), QStringLiteral("Delete multi-day job?"),
            QStringLiteral("This is a multi-day job.||Do you want to delete the whole job, or just this day's entry?"),
            true, parent))
        return;
    deleteWholeJob(data, blockId);
}

}  // namespace hal::app
