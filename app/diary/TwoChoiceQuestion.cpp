/*
 * Builds a dialog with an information icon, a text and two buttons, each button carrying the code
 * the dialog ends with when it is clicked. `askTwoChoice` beeps and shows the dialog through the
 * presenter, so the answer is whatever `exec` returns.
 */
#include "diary/TwoChoiceQuestion.h"

#include "errors/Presenter.h"
#include "platform/Shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace hal::app {

TwoChoiceQuestion::TwoChoiceQuestion(const QString& objectName, const QString& title, const QString& text,
                                     const Choice& first, const Choice& second, bool firstIsDefault, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(expandLineBreaks(text), this);
    label->setObjectName(QStringLiteral("text"));
    top->addWidget(label, 1);
    layout->addLayout(top);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (const Choice* c : {&first, &second}) {
        auto* b = new QPushButton(c->caption, this);
        b->setObjectName(c->objectName);
        // Exactly one of the two buttons becomes the default: the first when `firstIsDefault` is
        // true, the second when it is false.
        b->setDefault((c == &first) == firstIsDefault);
        row->addWidget(b);
        const int code = c->code;
        // The code is copied into the lambda, so `done` ends `exec` with that choice's code.
        connect(b, &QPushButton::clicked, this, [this, code] { done(code); });
    }
    layout->addLayout(row);
}

int askTwoChoice(TwoChoiceQuestion& question)
{
    platform::beep();
    return presenter().exec(question);
}

}  // namespace hal::app
