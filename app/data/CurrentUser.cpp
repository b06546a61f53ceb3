/*
 * Holds the process-wide current user behind a mutex; setting replaces the pointer, and reading
 * returns a copy of it taken under the lock.
 */
#include "data/CurrentUser.h"

#include <mutex>

namespace hal::app {

namespace {
std::mutex g_mutex;
std::shared_ptr<const CurrentUser> g_user;
}  // namespace

void setCurrentUser(std::shared_ptr<const CurrentUser> user)
{
    std::lock_guard lock(g_mutex);
    g_user = std::move(user);
}

std::shared_ptr<const CurrentUser> currentUser()
{
    std::lock_guard lock(g_mutex);
    return g_user;
}

QString currentLogin()
{
    // The copy keeps the user alive even if another thread installs a new one meanwhile.
    const auto user = currentUser();
    return user ? user->login() : QString();
}

QString currentUserName()
{
    const auto user = currentUser();
    return user ? user->name() : QString();
}

}  // namespace hal::app
