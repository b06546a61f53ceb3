#pragma once
// Who is using the program, as the security library reports it. The login window installs the
// security library's answer when a user logs in; until then, and in tests, whatever has been
// installed answers (nobody: blank texts).
#include <QString>
#include <memory>

namespace hal::app {

class CurrentUser {
public:
    virtual ~CurrentUser() = default;
    virtual QString login() const = 0;  // the login name the user signs in with
    virtual QString name() const = 0;   // the user's name, stamped on job-days
};

// A user whose login and name are given once.
class FixedUser : public CurrentUser {
public:
    FixedUser(QString login, QString name) : m_login(std::move(login)), m_name(std::move(name)) {}
    QString login() const override { return m_login; }
    QString name() const override { return m_name; }

private:
    QString m_login;
    QString m_name;
};

// Installs the source of the current user for the whole process (nullptr: nobody).
void setCurrentUser(std::shared_ptr<const CurrentUser> user);
std::shared_ptr<const CurrentUser> currentUser();
QString currentLogin();
QString currentUserName();

}  // namespace hal::app
