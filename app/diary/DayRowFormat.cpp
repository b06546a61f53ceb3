/*
 * Turns a diary record, the day's clash marks and the options into the text and cell colours of
 * one day-list row, and an absence record into a two-cell absence row. The headers, the layout
 * names and the values built by `formatDayRow` each list forty entries in `DayColumn` order: ten
 * fixed columns, the twenty tick boxes in `tickBoxOrder`, then depot/site, three trucks, three
 * drivers, the two informed marks and the crew. A column added to one list must be added to all
 * three.
 */
#include "diary/DayRowFormat.h"

#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <QLocale>
#include <QRegularExpression>

namespace hal::app {

using ui::CellColours;

namespace {
constexpr int kWhite = 0xFFFFFF;
constexpr int kRed = 0x0000FF;
constexpr int kOrange = 0x0080FF;
constexpr int kSilver = 0xC0C0C0;
constexpr int kGrey = 0x808080;

QString timeText(qint64 time)
{
    const QTime t = store::timeOfNumber(int(time));
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}
}  // namespace

// Holds each box number from 1 to 20 exactly once; position i is display cell i. For example,
// position 1 shows box 12.
const std::array<int, 20>& tickBoxOrder()
{
    static const std::array<int, 20> order = {1, 12, 10, 9, 2, 4, 5, 6, 13, 3, 7, 8, 11, 14, 15, 17, 18, 19, 16, 20};
    return order;
}

QStringList dayListHeaders()
{
    QStringList headers = {QStringLiteral("Type"), QStringLiteral("Customer Name"), QStringLiteral("Home/Work/Email"),
                           QStringLiteral("Loading Address"), QStringLiteral("Unloading Address"), QStringLiteral("Vol"),
                           QStringLiteral("S"), QStringLiteral("Reference"), QStringLiteral("Special Instruction"),
                           QStringLiteral("Tick Boxes")};
    for (int n : tickBoxOrder())
        headers << QString::number(n);
    headers << QStringLiteral("Depot/Site") << QStringLiteral("Truck 1") << QStringLiteral("Truck 2")
            << QStringLiteral("Truck 3") << QStringLiteral("Driver 1") << QStringLiteral("Driver 2")
            << QStringLiteral("Driver 3") << QStringLiteral("Drv") << QStringLiteral("Crw") << QStringLiteral("Crew");
    return headers;
}

QStringList dayListColumnNames()
{
    // Named after the field each column starts with, so a layout survives columns moving.
    const auto& fields = diaryTable().fields;
    // Reads the field's name straight from the diary table definition, so every name matches a
    // real field. The one exception is the drawn tick-box column, which has no field of its own.
    auto name = [&](int field) { return fields[size_t(field)].name; };
    QStringList names = {name(DIA::Type), name(DIA::CustomerName), name(DIA::CustomerHomeNo),
                         name(DIA::LoadingAddress), name(DIA::UnloadingAddress), name(DIA::Volume),
                         name(DIA::Storage), name(DIA::Reference), name(DIA::SpecialInstruction),
                         QStringLiteral("DIA:TickBoxes")};
    for (int n : tickBoxOrder())
        names << name(DIA::checkbox(n));
    names << name(DIA::DepotTime);
    for (int n = 1; n <= 3; ++n)
        names << name(DIA::truckRegNo(n));
    for (int n = 1; n <= 3; ++n)
        names << name(DIA::driver(n));
    names << name(DIA::DriverInformed) << name(DIA::CrewInformed) << name(DIA::CrewNames);
    return names;
}

QString firstLines(const QString& text, int count, int width)
{
    // CRLF is tried first in the alternation so that "\r\n" counts as one break. With a count of
    // 2, "a\r\nb\nc" gives "a\nb".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(lineBreak);
    if (lines.size() > count)
        lines = lines.mid(0, count);
    for (QString& l : lines)
        l = l.left(width);
    return lines.join('\n');
}

QString dayCaption(int day)
{
    // Indexed by `weekdayOfDay`, which this table treats as 0 for Sunday. The C locale keeps the
    // English month names whatever the system locale is.
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return QString::fromLatin1(names[store::weekdayOfDay(day)]) + QLatin1Char(' ')
           + QLocale::c().toString(store::dateOfDay(day), QStringLiteral("d MMM yyyy"));
}

int typeColour(const QString& type, const Globals& g)
{
    if (type == QLatin1String("Pack Up"))
        return g.colour(OPT::PackUpColour);
    if (type == QLatin1String("Removal"))
        return g.colour(OPT::RemovalColour);
    if (type == QLatin1String("Box Run"))
        return g.colour(OPT::BoxRunColour);
    // The built-in types are checked first, so a user type that reuses a built-in name gets the
    // built-in colour. An empty type never matches a user type. The code relies on the three user
    // colour options following `User1Colour` in order.
    for (int n = 1; n <= 3; ++n) {
        if (!type.isEmpty() && type == g.userTypes[size_t(n - 1)])
            return g.colour(OPT::User1Colour + n - 1);
    }
    return -1;
}

void formatDayRow(ui::ListRow& row, const store::Record& r, const JobClashMarks& marks, const Globals& g,
                  const TickBoxOptions& ticks)
{
    // Every cell starts with default colours; the rules below only override single cells.
    row.colours.assign(ColumnCount, CellColours{});
    QStringList v;
    v << r.text(DIA::Type) + QLatin1Char('\n') + r.text(DIA::BoxRunType);
    v << firstLines(r.text(DIA::CustomerName), 2, 250);
    v << r.text(DIA::CustomerHomeNo) + QLatin1Char('\n') + r.text(DIA::CustomerWorkNo) + QLatin1Char('\n')
             + r.text(DIA::CustomerEmail);
    v << firstLines(r.text(DIA::LoadingAddress), 4, 100);
    v << firstLines(r.text(DIA::UnloadingAddress), 4, 100);
    v << QString::number(r.num(DIA::Volume));
    const bool storage = r.num(DIA::Storage) != 0;
    v << (storage ? QStringLiteral("S") : QString());
    v << r.text(DIA::Reference);
    v << r.text(DIA::Status) + QLatin1Char('\n') + firstLines(r.text(DIA::SpecialInstruction), 3, 250);
    // This is the visible tick-box column; its text stays empty.
    v << QString();  // the grid draws the twenty cells below
    for (int n : tickBoxOrder())
        v << ticks.shortText[size_t(n - 1)];
    v << timeText(r.num(DIA::DepotTime)) + QLatin1Char('\n') + timeText(r.num(DIA::SiteTime));
    for (int n = 1; n <= 3; ++n)
        v << r.text(DIA::truckRegNo(n));
    for (int n = 1; n <= 3; ++n)
        v << r.text(DIA::driver(n));
    v << (r.num(DIA::DriverInformed) ? QStringLiteral("✔") : QStringLiteral("✘"));
    v << (r.num(DIA::CrewInformed) ? QStringLiteral("✔") : QStringLiteral("✘"));
    v << (r.num(DIA::CrewNumber) ? QString::number(r.num(DIA::CrewNumber)) : QString()) + QLatin1Char('\n')
             + firstLines(r.text(DIA::CrewNames), 3, 200);
    row.values = v;

    // The type cell in its type's colour, with black text.
    const int colour = typeColour(r.text(DIA::Type), g);
    // A negative value means an unknown type, and the cell keeps its default colours.
    if (colour >= 0)
        row.colours[ColType] = CellColours{0, colour, 0, colour};
    const CellColours clash{kWhite, kRed, kWhite, kRed};
    // Clash n marks truck or driver column n. For example, a clash on driver 2 colours `ColDriver1
    // + 1`.
    for (int n = 1; n <= 3; ++n) {
        if (marks.truckClash(n))
            row.colours[size_t(ColTruck1 + n - 1)] = clash;
        if (marks.driverClash(n))
            row.colours[size_t(ColDriver1 + n - 1)] = clash;
    }
    if (storage)
        row.colours[ColStorage] = CellColours{kWhite, kOrange, kWhite, kOrange};
    // Loops over display positions, not box numbers. Position i reads box `tickBoxOrder()[i]` and
    // colours `FirstTickBox + i`. A ticked box keeps the default colours; an unticked one turns
    // orange when the options require it and silver and grey otherwise. For example, i = 1 checks
    // box 12 against `required[11]`.
    for (size_t i = 0; i < 20; ++i) {
        const int n = tickBoxOrder()[i];
        if (r.num(DIA::checkbox(n)) != 0)
            continue;
        row.colours[FirstTickBox + i] = ticks.required[size_t(n - 1)] ? CellColours{kWhite, kOrange, kWhite, kOrange}
                                                                      : CellColours{kSilver, -1, kGrey, -1};
    }
}

void formatAbsenceRow(ui::ListRow& row, const store::Record& r, int timesCounted)
{
    row.values = {r.text(ABS::Driver) + QLatin1Char('\n') + shortDateText(int(r.num(ABS::FromDate))),
                  r.text(ABS::Reason) + QLatin1Char('\n') + shortDateText(int(r.num(ABS::ToDate)))};
    CellColours c;
    const QString reason = r.text(ABS::Reason);
    if (reason == QLatin1String("HOLIDAY"))
        c = {0x008000, 0xDEF3DE, -1, 0x008000};
    else if (reason == QLatin1String("SICKNESS"))
        c = {0x000080, 0xD2D2FF, -1, 0x000080};
    else if (reason == QLatin1String("OTHER"))
        c = {kGrey, 0xF0F0F0, -1, kGrey};
    // The clash colours replace the reason's colours whatever the reason is. An unknown reason
    // leaves the default colours.
    if (timesCounted > 1)
        c = {kWhite, kRed, kWhite, kRed};
    // Both cells of the absence row share one colour set.
    row.colours.assign(2, c);
}

}  // namespace hal::app
