#pragma once
// Every text the library shows passes through translate(); the language file fills itself with
// the defaults on first use, so it can be translated afterwards.
#include "errors/Presenter.h"

#include <QString>

namespace hal::security {

// Reads (language name + group, key) from the language file; an empty value is replaced by
// the default, which is written back.
QString translate(const QString& group, const QString& defaultText, const QString& key);
inline QString tr(const QString& group, const QString& text) { return translate(group, text, text); }

// The catalogue's default text for a message id (any letter case); empty when unknown.
QString catalogueDefault(const QString& id);
// The catalogue id with its canonical spelling, or the text itself when it is not an id.
QString catalogueKey(const QString& id);

// The message for an id, translated ("Messages" group); an unknown id is its own text.
QString messageText(const QString& idOrText);

// A box with the library's caption ("Security", translated) unless one is given.
int showBox(const QString& text, MessageIcon icon = MessageIcon::Warning, int buttons = ButtonOk,
            int defaultButton = ButtonOk, const QString& caption = {});
// A catalogue message in a box.
int showMessage(const QString& idOrText, MessageIcon icon = MessageIcon::Warning, int buttons = ButtonOk,
                int defaultButton = ButtonOk);

}  // namespace hal::security
