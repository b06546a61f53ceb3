#pragma once
// ACTIVITY: the last login and logout of each workstation identity.
#include "tables/FieldEnum.h"

#include "store/Schema.h"

#define HAL_ACTIVITY_FIELDS(X)                                                                 \
    X(ActivityID) X(UserGUID) X(UserName) X(LoginDate) X(LoginTime) X(LogoutDate) X(LogoutTime)
#define HAL_ACTIVITY_KEYS(X) X(ByActivityID) X(ByUserGUID) X(ByUsernameDT)

namespace hal::app {

namespace ACT {
HAL_TABLE_INDICES(HAL_ACTIVITY_FIELDS, HAL_ACTIVITY_KEYS)
}

const store::TableDef& activityTable();

}  // namespace hal::app
