/*
 * The archive-or-delete question asked before a truck or person is removed, built on
 * TwoChoiceQuestion; askRemove turns the window's result into an Answer.
 */
#include "resources/RemoveQuestion.h"

namespace hal::app {

// Each choice is given as two texts and the value it returns: Archive (10) or Delete (11).
RemoveQuestion::RemoveQuestion(const QString& objectName, const QString& title, const QString& text, QWidget* parent)
    : TwoChoiceQuestion(objectName, title, text, {QStringLiteral("Archive"), QStringLiteral("Archive"), Archive},
                        {QStringLiteral("Delete"), QStringLiteral("Delete"), Delete}, true, parent)
{
}

RemoveQuestion::Answer askRemove(const QString& objectName, const QString& title, const QString& text, QWidget* parent)
{
    RemoveQuestion question(objectName, title, text, parent);
    const int answer = askTwoChoice(question);
    // Any other result, such as a window closed without an answer, maps to Closed.
    if (answer == RemoveQuestion::Archive || answer == RemoveQuestion::Delete)
        return RemoveQuestion::Answer(answer);
    return RemoveQuestion::Closed;
}

}  // namespace hal::app
