#include "diary/WholeJobQuestion.h"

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
    return askTwoChoice(question) == WholeJobQuestion::WholeJob;
}

}  // namespace hal::app
