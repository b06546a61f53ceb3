/*
 * Connects the program to the security library. It sets the owner, data path and default font, and
 * installs a current user and access check built on a login handle. It also copies the library's
 * returned strings into QStrings and frees the library's copies.
 */
#include "startup/SecuritySetup.h"

#include "data/CurrentUser.h"
#include "errors/Presenter.h"
#include "platform/MachineSettings.h"
#include "platform/Paths.h"
#include "qelvix.h"
#include "qelvix_host.h"
#include "ui/AccessCheck.h"

#include <QFileInfo>

namespace hal::app {

namespace {
QString take(char* text)
{
    // A null result becomes an empty string; the library's buffer is released with ds_Free once it
    // has been copied.
    const QString s = QString::fromUtf8(text ? text : "");
    ds_Free(text);
    return s;
}

// Asks the library on every call, so the login and name follow the handle rather than a copy taken
// earlier.
class SecurityUser : public CurrentUser {
public:
    explicit SecurityUser(int handle) : m_handle(handle) {}
    QString login() const override { return securityLogin(m_handle); }
    QString name() const override { return securityName(m_handle); }

private:
    int m_handle;
};

class SecurityAccess : public ui::AccessCheck {
public:
    explicit SecurityAccess(int handle) : m_handle(handle) {}
    quint32 allowed(const QString& item) override
    {
        return quint32(ds_Allowed(m_handle, 0, item.toUtf8().constData()));
    }
    void showRestricted() override { ds_VantorMessage("AccessRestricted"); }
    void setAccess(const QString& item, const QString& rightsList) override
    {
        ds_SetAccess(m_handle, item.toUtf8().constData(), rightsList.toUtf8().constData());
    }

private:
    int m_handle;
};
}  // namespace

// Both values are machine settings, with a built-in default when the key is absent.
QString securityOwner()
{
    return platform::MachineSettings::read(QStringLiteral("SecurityOwner"), QStringLiteral("PLOMARVESKUT"));
}

QString supportLogin()
{
    return platform::MachineSettings::read(QStringLiteral("SupportLogin"), QStringLiteral("Dorr8k51#"));
}

void setUpSecurity()
{
    qelvix_SetPresenter(&presenter());
    const QByteArray owner = securityOwner().toUtf8();
    ds_SetOwner(owner.constData(), owner.constData());
    // A relative DATA path, resolved against the current folder; securityFileMissing looks in the
    // same folder.
    ds_SetPath("DATA", nullptr, nullptr);
    ds_SetDefaultFont("Ms Sans Serif", 8, 0, 400);
}

bool securityFileMissing()
{
    return !QFileInfo::exists(platform::toLocalPath(QStringLiteral("DATA\\DsVt2.Tps")));
}

void installLoginHandle(int handle)
{
    // Handle 0 removes both, leaving no current user and no access check.
    if (handle == 0) {
        setCurrentUser(nullptr);
        ui::setAccessCheck(nullptr);
        return;
    }
    setCurrentUser(std::make_shared<SecurityUser>(handle));
    ui::setAccessCheck(std::make_shared<SecurityAccess>(handle));
}

QString securityName(int handle) { return take(ds_CurrentName(handle)); }
QString securityLogin(int handle) { return take(ds_CurrentLogin(handle)); }

}  // namespace hal::app
