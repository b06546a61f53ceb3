/*
 * Holds the one program-wide Globals object. It fills the option-derived fields from an OPTIONS
 * record and exposes the type, date and version to filter expressions by address.
 */
#include "startup/Globals.h"

#include "data/ExpressionVariables.h"
#include "tables/OptionsTable.h"

namespace hal::app {

Globals& globals()
{
    // Constructed on the first call, this one object is returned for the rest of the program.
    static Globals g;
    return g;
}

int Globals::colour(int optionsField) const
{
    // A linear search of the colour field list; a field that is not in it yields -1.
    for (int i = 0; i < OPT::ColourCount; ++i) {
        if (OPT::colourFields[size_t(i)] == optionsField)
            return colours[size_t(i)];
    }
    return -1;
}

void Globals::takeOptions(const store::Record& r)
{
    // OPTIONS numbers the user types 1 to 3; they are stored at indexes 0 to 2.
    for (int n = 1; n <= 3; ++n) {
        userTypes[size_t(n - 1)] = r.text(OPT::userType(n));
        userTypeTabNames[size_t(n - 1)] = r.text(OPT::userTypeTabName(n));
    }
    defaultSiteTime = r.asText(OPT::DefaultSiteTime);
    defaultDepotTime = r.asText(OPT::DefaultDepotTime);
    calendarPositionScaler = r.decimal(OPT::CalendarPositionScaler);
    calendarSizeScaler = r.decimal(OPT::CalendarSizeScaler);
    calendarXOffset = int(r.num(OPT::CalendarXOffset));
    calendarYOffset = int(r.num(OPT::CalendarYOffset));
    for (int i = 0; i < OPT::ColourCount; ++i)
        colours[size_t(i)] = int(r.num(OPT::colourFields[size_t(i)]));
    colourTabs = r.num(OPT::ColourTabs) != 0;
}

void bindGlobalVariables()
{
    Globals& g = globals();
    data::ExpressionVariables& v = data::programVariables();
    // Bound by pointer, so expressions see each later change to these globals without being bound
    // again.
    v.bind(QStringLiteral("GLO:Type"), &g.type);
    v.bind(QStringLiteral("GLO:Date"), &g.date);
    v.bind(QStringLiteral("GLO:Version"), &g.version);
}

}  // namespace hal::app
