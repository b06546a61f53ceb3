/*
 * Produces the texts of the week view. `flattenText` folds a multi-line name or address into one
 * line. `weekSummary` and `weekTip` describe a job from its DIARY record. The date functions turn
 * a day number into the Monday of its week, a weekday name, the week title and the column headers.
 * Nothing is shared between calls except constant tables.
 */
#include "week/WeekText.h"

#include "store/DayNumbers.h"
#include "store/Record.h"
#include "tables/DiaryTable.h"

#include <QLocale>
#include <QStringList>

namespace hal::app {

namespace {
constexpr int kLineWidth = 100;
constexpr int kLines = 4;
constexpr int kTipLimit = 1000;

bool isBreak(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

QString hoursAndMinutes(int time)
{
    const QTime t = store::timeOfNumber(time);
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

int filledTrucks(const store::Record& job)
{
    int count = 0;
    for (int n = 1; n <= 3; ++n)
        count += job.utf8(DIA::truckRegNo(n)).trimmed().isEmpty() ? 0 : 1;
    return count;
}

// Reads the three fields `first`, `first + 1` and `first + 2`, and joins the non-blank ones.
QString joinFilled(const store::Record& job, int first)
{
    QStringList names;
    for (int n = 0; n < 3; ++n) {
        const QString name = job.text(first + n).trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names.join(QStringLiteral(", "));
}
}  // namespace

QString flattenText(const QString& text)
{
    QStringList lines;
    const qsizetype size = text.size();
    qsizetype at = 0;
    bool restLeft = true;
    // Lines 1 to 3 end at a line break: a carriage-return and line-feed pair as the job form
    // stores them, or either alone as text pasted from elsewhere may have it.
    for (int n = 1; n < kLines && restLeft; ++n) {
        qsizetype end = at;
        while (end < size && !isBreak(text[end]))
            ++end;
        lines << text.mid(at, end - at).left(kLineWidth);
        if (end == size) {
            restLeft = false;
            break;
        }
        // CR+LF counts as one break, while "\n\r" counts as two and leaves an empty line, which is
        // dropped below. For example, "Acme\r\n\r\n12 High St\nFlat 2\nRear" becomes "Acme, 12
        // High St, Flat 2 Rear".
        const bool pair = text[end] == QLatin1Char('\r') && end + 1 < size && text[end + 1] == QLatin1Char('\n');
        at = end + (pair ? 2 : 1);
    }
    if (restLeft) {
        // The rest keeps its own breaks until the loop below turns them into spaces.
        QString rest = text.mid(at);
        for (QChar& c : rest) {
            if (c.unicode() < 32)
                c = QLatin1Char(' ');
        }
        lines << rest.left(kLineWidth);
    }
    QStringList filled;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            filled << line;
    }
    const QString joined = filled.join(QStringLiteral(", "));
    // Only the leading spaces of the whole result are dropped. Trailing blanks and blanks inside a
    // line stay.
    qsizetype lead = 0;
    while (lead < joined.size() && joined[lead] == QLatin1Char(' '))
        ++lead;
    return joined.mid(lead);
}

QString weekSummary(const store::Record& job)
{
    QString s = QStringLiteral("Vol: ") + QString::number(job.num(DIA::Volume)) + QStringLiteral(", Trucks: ")
                + QString::number(filledTrucks(job)) + QStringLiteral(", Crew: ")
                + QString::number(job.num(DIA::CrewNumber));
    // Only a storage value of exactly 1 adds the " [S]" mark.
    if (job.num(DIA::Storage) == 1)
        s += QStringLiteral(" [S]");
    return s;
}

QString weekTip(const store::Record& job)
{
    const QString type = job.text(DIA::Type).trimmed();
    QString tip = type;
    // The box run type is added only when the trimmed type is exactly "Box Run".
    if (type == QLatin1String("Box Run"))
        tip += QStringLiteral(" (") + job.text(DIA::BoxRunType).trimmed() + QLatin1Char(')');
    tip += QLatin1Char('\n') + flattenText(job.text(DIA::CustomerName));
    // An invalid time leaves an empty slot after "Depot:" or "Site:".
    tip += QStringLiteral("\nDepot: ") + hoursAndMinutes(int(job.num(DIA::DepotTime))) + QStringLiteral("    Site: ")
           + hoursAndMinutes(int(job.num(DIA::SiteTime)));
    tip += QStringLiteral("\nLoad: ") + flattenText(job.text(DIA::LoadingAddress));
    tip += QStringLiteral("\nUnload: ") + flattenText(job.text(DIA::UnloadingAddress));
    tip += QStringLiteral("\nVol: ") + QString::number(job.num(DIA::Volume));
    tip += QStringLiteral("\nTrucks: ") + joinFilled(job, DIA::TruckRegNo1);
    tip += QStringLiteral("\nDrivers: ") + joinFilled(job, DIA::Driver1);
    tip += QLatin1Char('\n') + QString::number(job.num(DIA::CrewNumber)) + QStringLiteral(" Crew: ")
           + job.text(DIA::CrewNames).trimmed();
    // The cut can fall in the middle of a line.
    return tip.left(kTipLimit);
}

int mondayOf(int day)
{
    // Day numbers count from a Sunday, so (day - 1) mod 7 is the days since Monday; a Sunday
    // belongs to the week that ends on it.
    const int sinceMonday = ((day - 1) % 7 + 7) % 7;
    // For example, day 14 gives 13 % 7 = 6, which yields Monday 8. For day 0, the added 7 turns -1
    // into 6, which yields -6.
    return day - sinceMonday;
}

QString weekdayName(int day)
{
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return QString::fromLatin1(names[store::weekdayOfDay(day)]);
}

QString weekTitle(int monday)
{
    auto one = [](int day) {
        // The C locale keeps the month abbreviations the same whatever the system language is.
        return weekdayName(day) + QLatin1Char(' ')
               + QLocale::c().toString(store::dateOfDay(day), QStringLiteral("dd MMM yyyy"));
    };
    return one(monday) + QStringLiteral(" - ") + one(monday + 6);
}

QString weekDayHeader(int day)
{
    return weekdayName(day) + QLatin1Char(' ') + store::dateOfDay(day).toString(QStringLiteral("dd/MM"));
}

}  // namespace hal::app
