/*
 * Turns an ACTIVITY record's numeric day and time fields into display text, and decides whether
 * its last login has no later logout. The list and the details form both call these functions, so
 * their text agrees.
 */
#include "activity/ActivityColumns.h"

#include "store/DayNumbers.h"
#include "store/Record.h"
#include "tables/ActivityTable.h"

#include <utility>

namespace hal::app {

namespace {
// Only the start of the identity fits the column; the rest is in the details form.
constexpr int kShownIdentity = 32;
}  // namespace

QString activityDateText(int day)
{
    const QDate d = store::dateOfDay(day);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString activityTimeText(int time, bool blankWhenZero)
{
    // Login columns pass true, so a missing login time shows blank. Logout columns pass false, so
    // a missing logout time shows midnight.
    if (time == store::NoTime)
        return blankWhenZero ? QString() : QStringLiteral("00:00:00");
    const QTime t = store::timeOfNumber(time);
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QStringList activityHeaders()
{
    return {QStringLiteral("User GUID"),  QStringLiteral("Username"),    QStringLiteral("Login Date"),
            QStringLiteral("Login Time"), QStringLiteral("Logout Date"), QStringLiteral("Logout Time")};
}

QStringList activityValues(const store::Record& r)
{
    return {r.text(ACT::UserGUID).trimmed().left(kShownIdentity), r.text(ACT::UserName).trimmed(),
            activityDateText(int(r.num(ACT::LoginDate))),         activityTimeText(int(r.num(ACT::LoginTime)), true),
            activityDateText(int(r.num(ACT::LogoutDate))),        activityTimeText(int(r.num(ACT::LogoutTime)), false)};
}

bool stillLoggedIn(const store::Record& r)
{
    // Pairs compare the date first and look at the time only when the dates are equal. For
    // example, a login of (day 100, time 5) against a logout of (day 99, any time) counts as still
    // logged in. Equal pairs count as logged out.
    const std::pair<qint64, qint64> login{r.num(ACT::LoginDate), r.num(ACT::LoginTime)};
    const std::pair<qint64, qint64> logout{r.num(ACT::LogoutDate), r.num(ACT::LogoutTime)};
    return login > logout;
}

}  // namespace hal::app
