/*
 * Builds the Help menu's items from the program settings and the product name. helpAddress reads
 * and checks each address once, when the menu is filled, and returns either that address or an
 * empty string. fillHelpMenu turns an empty address into a hidden item. Each item's click later
 * passes its captured address to openPage, which shows a warning when the desktop cannot open it.
 * The About item opens a modal AboutWindow parented to the main window.
 */
#include "mainmenu/HelpMenu.h"

#include "errors/Presenter.h"
#include "mainmenu/AboutWindow.h"
#include "platform/IniFile.h"
#include "platform/Shell.h"
#include "startup/Globals.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QMenu>
#include <QUrl>

namespace hal::app {

QString helpAddress(const platform::IniFile& settings, const char* key, const char* defaultAddress)
{
    const QString address =
        settings.read(QString::fromLatin1(kHelpSection), QString::fromLatin1(key), QString::fromLatin1(defaultAddress))
            .trimmed();
    // The address goes to the desktop's "open", which would as happily start a program or
    // open a local file; only a web page is what these items promise.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A blank entry, an address QUrl rejects in strict mode, one with no host (such as "https:"
    // alone) or one with any other scheme (such as "file" or "mailto") all give an empty result,
    // and so a hidden item.
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return address;
}

namespace {
void openPage(const QString& address, const QString& title)
{
    // Only when the desktop reports failure does the user see a message, titled with the item's
    // text and quoting the address.
    if (platform::shellOpen(address))
        return;
    Message m;
    m.title = title;
    m.text = expandLineBreaks(QStringLiteral("The page could not be opened:||") + address);
    m.icon = MessageIcon::Warning;
    presenter().message(m);
}
}  // namespace

void fillHelpMenu(QMenu* help, QWidget* window)
{
    const platform::IniFile settings = ui::programSettings();
    const QString product = globals().productName;
    struct Item {
        QString text;
        QString name;
        QString address;
    };
    const Item pages[] = {
        {product + QStringLiteral(" &Website"), QStringLiteral("Website"),
         helpAddress(settings, kWebsiteKey, kDefaultWebsite)},
        {QStringLiteral("Version History"), QStringLiteral("VersionHistory"),
         helpAddress(settings, kVersionHistoryKey, kDefaultVersionHistory)},
    };
    for (const Item& page : pages) {
        QAction* a = help->addAction(page.text);
        a->setObjectName(page.name);
        // The item is added even when its address is empty, so it keeps its object name and place
        // in the menu, merely hidden.
        a->setVisible(!page.address.isEmpty());
        // Copies are taken so the lambda owns its values after `pages` goes out of scope at the
        // end of this function.
        const QString address = page.address;
        const QString title = page.text;
        // With `window` as context the connection ends when the window is destroyed; the '&'
        // mnemonic is stripped for the warning's title, so "Product &Website" becomes "Product
        // Website".
        QObject::connect(a, &QAction::triggered, window,
                         [address, title] { openPage(address, QString(title).remove(u'&')); });
    }
    help->addSeparator();
    QAction* about = help->addAction(QStringLiteral("About ") + product);
    about->setObjectName(QStringLiteral("About"));
    QObject::connect(about, &QAction::triggered, window, [window] {
        // The About window lives on the stack only for the modal exec and is destroyed as the
        // lambda returns.
        AboutWindow w(window);
        presenter().exec(w);
    });
}

}  // namespace hal::app
