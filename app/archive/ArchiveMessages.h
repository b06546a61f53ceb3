#pragma once
// The archive windows' own questions and notices: each beeps first, as the office is used to
// before anything that moves or removes jobs for good.
#include <QString>

namespace hal::app {

// Yes / No with a question icon; true for Yes. "|" in `text` is a line break.
bool confirmArchiveStep(const QString& title, const QString& text);
// An information icon and OK.
void announceArchiveResult(const QString& title, const QString& text);

}  // namespace hal::app
