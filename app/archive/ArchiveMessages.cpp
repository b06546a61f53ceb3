/*
 * Message helpers for the archive windows: each beeps, expands "|" into line breaks and shows the
 * message through the presenter. The question's default button is No.
 */
#include "archive/ArchiveMessages.h"

#include "errors/Presenter.h"
#include "platform/Shell.h"

namespace hal::app {

bool confirmArchiveStep(const QString& title, const QString& text)
{
    platform::beep();
    Message m;
    m.title = title;
    m.text = expandLineBreaks(text);
    m.icon = MessageIcon::Question;
    m.buttons = ButtonYes | ButtonNo;
    m.defaultButton = ButtonNo;
    return presenter().message(m) == ButtonYes;
}

void announceArchiveResult(const QString& title, const QString& text)
{
    platform::beep();
    Message m;
    m.title = title;
    m.text = expandLineBreaks(text);
    m.icon = MessageIcon::Information;
    presenter().message(m);
}

}  // namespace hal::app
