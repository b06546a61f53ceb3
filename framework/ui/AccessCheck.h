#pragma once
// The security library as the windows see it: the access mask of the current user for a
// window, the library's access-restricted message, and the rights editor. The program connects
// it to the library; tests install their own.
#include <QString>
#include <memory>

namespace hal::ui {

class AccessCheck {
public:
    virtual ~AccessCheck() = default;
    // Bit k answers the (k+1)-th right of the window's list.
    virtual quint32 allowed(const QString& item) = 0;
    // Shows the library's "AccessRestricted" message.
    virtual void showRestricted() = 0;
    // Opens the rights editor for the window.
    virtual void setAccess(const QString& item, const QString& rightsList) = 0;
};

// The rights the system's secured lists and forms use, as bits of the mask.
enum Right : quint32 { RightAccess = 1, RightChange = 2, RightView = 4 };

// The check in force; null (no security) lets every window open with every right.
AccessCheck* accessCheck();
void setAccessCheck(std::shared_ptr<AccessCheck> check);

}  // namespace hal::ui
