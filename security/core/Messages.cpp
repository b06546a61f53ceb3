/*
 * Turns message ids and texts into translated strings and shows them. translate reads the language
 * file under a section made of the language name followed directly by the group. When the value is
 * empty it writes the default back, so the file collects every text shown. Ids are matched against
 * the built-in catalogue in any letter case, which supplies the default text and the canonical
 * key. showBox hands the box to the presenter, or writes it to standard error and answers it
 * unattended when there is neither a host presenter nor a usable QApplication.
 */
#include "core/Messages.h"

#include "core/HostGui.h"
#include "core/State.h"
#include "platform/IniFile.h"

#include <utility>

namespace hal::security {
namespace {

const std::pair<const char*, const char*> catalogue[] = {
    {"AccessRestricted", "Your access to this part of the program has been restricted."},
    {"CantDeleteLast", "You cannot delete the last supervisor before |deleting all the other users, or setting their |access to 'No Access'."},
    {"CantDeleteSuperUser", "This is a super user created by the developer and cannot be deleted."},
    {"BadOldPassword", "Incorrect Old Password"},
    {"CantBeSame", "New password cannot be the same as old password"},
    {"PasswordsMustMatch", "New passwords must match.  Please try again."},
    {"CantBeBlank", "Password cannot be blank"},
    {"CantBeSimple", "Password must contain 6 Alpha and 3 Numeric characters"},
    {"InvalidPassword", "Invalid Password"},
    {"InvalidLogin", "Invalid Login"},
    {"AccessDenied", "Access Denied"},
    {"NoUsersExistAdd", "No users exist for this Application / Security Area. Do you want to add a new user ?"},
    {"NoUsersExistGrant", "No users exist for this Application / Security Area. Do you want to grant access to an existing user ?"},
    {"NoFile", "Unable to open Security Access file. | Consult your application supplier. "},
    {"InvalidPIN", "Invalid Security file : PIN missing."},
};

}  // namespace

QString translate(const QString& group, const QString& defaultText, const QString& key)
{
    Guard guard(libraryLock());
    ensurePaths();
    platform::IniFile file(languageFilePath());
    const QString section = state().languageName + group;
    const QString value = file.read(section, key);
    if (!value.isEmpty())
        return value;
    // A key or default that the INI format cannot hold is shown untranslated.
    if (!defaultText.isEmpty())
        file.write(section, key, defaultText);
    return defaultText;
}

QString catalogueDefault(const QString& id)
{
    // A linear search: "accessdenied" gives "Access Denied".
    for (const auto& [key, text] : catalogue) {
        if (id.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(text);
    }
    return {};
}

QString catalogueKey(const QString& id)
{
    for (const auto& entry : catalogue) {
        if (id.compare(QLatin1String(entry.first), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.first);
    }
    return id;
}

QString messageText(const QString& idOrText)
{
    // Any spelling of an id maps to one key, so "accessdenied" and "AccessDenied" share one
    // language-file entry; text that is no id serves as both default and key.
    const QString known = catalogueDefault(idOrText);
    const QString key = catalogueKey(idOrText);
    return translate(QStringLiteral("Messages"), known.isEmpty() ? idOrText : known, key);
}

int showBox(const QString& text, MessageIcon icon, int buttons, int defaultButton, const QString& caption)
{
    Message m;
    m.title = caption.isEmpty() ? translate(QStringLiteral("Messages"), QStringLiteral("Security"), QStringLiteral("Security"))
                                : caption;
    m.text = expandLineBreaks(text);
    m.icon = icon;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    if (!hostPresenter() && !guiAvailable()) {
        writeUnshownMessage(m.title, m.text);
        return unattendedAnswer(buttons, defaultButton);
    }
    return presenter().message(m);
}

int showMessage(const QString& idOrText, MessageIcon icon, int buttons, int defaultButton)
{
    return showBox(messageText(idOrText), icon, buttons, defaultButton);
}

}  // namespace hal::security
