#pragma once
// OPTIONS: the one record of settings shared by all workstations (colours, user job types,
// tick-box captions, default times, calendar placement). It has no key; it is read as the
// table's first record.
#include "tables/FieldEnum.h"

#include "store/DayNumbers.h"
#include "store/Record.h"
#include "store/Schema.h"

#include <array>

#define HAL_OPTIONS_FIELDS(X)                                                                  \
    X(DataVerNo) X(DateLastCheckForUpdates) X(CalendarPositionScaler) X(CalendarSizeScaler)    \
    X(CalendarXOffset) X(CalendarYOffset) X(UserType1) X(UserType1TabName) X(UserType2)        \
    X(UserType2TabName) X(UserType3) X(UserType3TabName) X(DefaultColour) X(WeekendColour)     \
    X(FullyBookedColour) X(BoxRunColour) X(PackUpColour) X(RemovalColour) X(User1Colour)       \
    X(User2Colour) X(User3Colour) X(ClashColour) X(ColourTabs) X(DefaultSiteTime)              \
    X(DefaultDepotTime) HAL_TWENTY(X, Checkbox_, _Short) HAL_TWENTY(X, Checkbox_, _Long)       \
    HAL_TWENTY(X, Checkbox_, _Desc) HAL_TWENTY(X, Checkbox_, _Req)

namespace hal::app {

namespace OPT {
HAL_TABLE_INDICES(HAL_OPTIONS_FIELDS, HAL_NO_KEYS)

// Tick box n (1 ... 20).
constexpr int checkboxShort(int n) { return Checkbox_01_Short + n - 1; }
constexpr int checkboxLong(int n) { return Checkbox_01_Long + n - 1; }
constexpr int checkboxDesc(int n) { return Checkbox_01_Desc + n - 1; }
constexpr int checkboxReq(int n) { return Checkbox_01_Req + n - 1; }
// User job type n (1 ... 3) and its tab caption.
constexpr int userType(int n) { return UserType1 + 2 * (n - 1); }
constexpr int userTypeTabName(int n) { return UserType1TabName + 2 * (n - 1); }

// The ten colour fields, DefaultColour ... ClashColour, and their first values (0x00BBGGRR).
inline constexpr int ColourCount = 10;
inline constexpr std::array<int, ColourCount> colourFields = {
    DefaultColour, WeekendColour, FullyBookedColour, BoxRunColour, PackUpColour,
    RemovalColour, User1Colour,   User2Colour,       User3Colour,  ClashColour};
inline constexpr std::array<qint32, ColourCount> defaultColours = {
    0xE69F80, 0x55AAFF, 0x0000FF, 0xE8BDBD, 0xA3E39B,
    0xAEAEFF, 0x66A8EA, 0xEDC89A, 0xF2E88C, 0x00EBEB};

inline constexpr int DefaultSiteTimeValue = 9 * store::TimePerHour + 1;                        // 09:00
inline constexpr int DefaultDepotTimeValue = 7 * store::TimePerHour + 30 * store::TimePerMinute + 1;  // 07:30
}  // namespace OPT

// The first captions of the twenty tick boxes.
struct CheckboxCaption {
    const char* shortCaption;
    const char* longCaption;
    const char* description;
    bool required;  // warn when the box is not ticked
};
const std::array<CheckboxCaption, 20>& defaultCheckboxCaptions();

const store::TableDef& optionsTable();

// Fills a new OPTIONS record with the values of a first start. `dataVersion` is the program's
// data version.
void setOptionsDefaults(store::Record& rec, const QString& dataVersion);

// A record whose ten colours are all 0 gets the default colours and OPT:ColourTabs back;
// its other settings stay. True when it changed the record (the caller writes it back).
bool repairOptionsColours(store::Record& rec);

}  // namespace hal::app
