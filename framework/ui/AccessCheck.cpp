/*
 * Keeps the process-wide access check in a function-local static that setAccessCheck replaces and
 * accessCheck reads; it is null until set.
 */
#include "ui/AccessCheck.h"

namespace hal::ui {

namespace {
std::shared_ptr<AccessCheck>& current()
{
    static std::shared_ptr<AccessCheck> check;
    return check;
}
}  // namespace

AccessCheck* accessCheck() { return current().get(); }
void setAccessCheck(std::shared_ptr<AccessCheck> check) { current() = std::move(check); }

}  // namespace hal::ui
