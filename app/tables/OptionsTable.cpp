/*
 * Describes OPTIONS and writes its defaults: version text, calendar scaling and offsets, colours,
 * default times and twenty sets of tick-box captions. defaultCheckboxCaptions supplies the caption
 * rows. setDefaultColours is shared between the first-time defaults and repairOptionsColours,
 * which restores colours only when every colour field reads zero.
 */
#include "tables/OptionsTable.h"

#include "tables/TableBuilder.h"

namespace hal::app {

using namespace hal::store;

static TableDef buildOptions()
{
    TableDef def = detail::storedTable("OPTIONS", "OPT", "DATA\\Options.hdb");
    auto name = [&](const char* bare) { return detail::fieldName(def, bare); };
    // Builds the numbered caption names; for example, n = 3 with "_Long" gives
    // "OPT:Checkbox_03_Long".
    auto numbered = [&](int n, const char* suffix) {
        return QStringLiteral("OPT:Checkbox_%1%2")
            .arg(n, 2, 10, QLatin1Char('0'))
            .arg(QLatin1String(suffix));
    };
    auto& f = def.fields;
    f.push_back(textField(name("DataVerNo"), 20));
    f.push_back(dateField(name("DateLastCheckForUpdates")));
    f.push_back(decimalField(name("CalendarPositionScaler"), 3, 2));
    f.push_back(decimalField(name("CalendarSizeScaler"), 3, 2));
    f.push_back(longField(name("CalendarXOffset")));
    f.push_back(longField(name("CalendarYOffset")));
    // Each user type is followed at once by its TabName field: UserType1, UserType1TabName,
    // UserType2, and so on.
    for (const char* type : {"UserType1", "UserType2", "UserType3"}) {
        f.push_back(textField(name(type), 20));
        f.push_back(textField(name(type) + QStringLiteral("TabName"), 20));
    }
    for (const char* colour : {"DefaultColour", "WeekendColour", "FullyBookedColour", "BoxRunColour",
                               "PackUpColour", "RemovalColour", "User1Colour", "User2Colour",
                               "User3Colour", "ClashColour"})
        f.push_back(longField(name(colour)));
    f.push_back(byteField(name("ColourTabs")));
    f.push_back(timeField(name("DefaultSiteTime")));
    f.push_back(timeField(name("DefaultDepotTime")));
    // Four blocks of twenty, grouped by suffix rather than by box: all the _Short fields, then all
    // _Long, _Desc and _Req. So the four fields of box n lie twenty places apart.
    for (int n = 1; n <= 20; ++n)
        f.push_back(textField(numbered(n, "_Short"), 3));
    for (int n = 1; n <= 20; ++n)
        f.push_back(textField(numbered(n, "_Long"), 20));
    for (int n = 1; n <= 20; ++n)
        f.push_back(textField(numbered(n, "_Desc"), 50));
    for (int n = 1; n <= 20; ++n)
        f.push_back(byteField(numbered(n, "_Req")));
    return def;
}

const TableDef& optionsTable()
{
    static TableDef def = buildOptions();
    return def;
}

const std::array<CheckboxCaption, 20>& defaultCheckboxCaptions()
{
    // Row n - 1 holds box n. Only the first two boxes are marked required, and the twentieth row
    // is blank.
    static const std::array<CheckboxCaption, 20> captions = {{
        {"A", "Acceptance", "Customer has accepted", true},
        {"P", "Paid", "Customer has paid", true},
        {"B", "Boxes", "", false},
        {"N/P", "N/P", "", false},
        {"C/P", "C/P", "", false},
        {"F/P", "F/P", "", false},
        {"SR", "SR", "", false},
        {"BMI", "BMI", "", false},
        {"PFP", "P.F.P.", "", false},
        {"WTW", "W.T.W.", "", false},
        {"SS", "S.S", "", false},
        {"PD", "Payment Details", "", false},
        {"E/P", "E/P", "", false},
        {"PC", "Plastic Crates", "", false},
        {"Dis", "Dismantling", "", false},
        {"EC", "Export Cases", "", false},
        {"Ppt", "Passport", "", false},
        {"Ins", "Insurance", "", false},
        {"Cus", "Customer Forms", "", false},
        {"", "", "", false},
    }};
    return captions;
}

static void setDefaultColours(Record& rec)
{
    // Pairs OPT::colourFields[i] with OPT::defaultColours[i] by position for the first ColourCount
    // entries, and also turns ColourTabs off.
    for (int i = 0; i < OPT::ColourCount; ++i)
        rec.setNum(OPT::colourFields[i], OPT::defaultColours[i]);
    rec.setNum(OPT::ColourTabs, 0);
}

void setOptionsDefaults(Record& rec, const QString& dataVersion)
{
    // Clears the whole buffer first, so any field not set below holds whatever clear() leaves
    // rather than values from an earlier record.
    rec.clear();
    rec.setText(OPT::DataVerNo, dataVersion);
    rec.setNum(OPT::DateLastCheckForUpdates, NoDate);
    rec.setDecimal(OPT::CalendarPositionScaler, 1.0);
    rec.setDecimal(OPT::CalendarSizeScaler, 1.0);
    rec.setNum(OPT::CalendarXOffset, 0);
    rec.setNum(OPT::CalendarYOffset, 0);
    setDefaultColours(rec);
    rec.setNum(OPT::DefaultSiteTime, OPT::DefaultSiteTimeValue);
    rec.setNum(OPT::DefaultDepotTime, OPT::DefaultDepotTimeValue);
    const auto& captions = defaultCheckboxCaptions();
    // Box n takes captions[n - 1], and its required flag is stored in the byte field as 1 or 0.
    for (int n = 1; n <= 20; ++n) {
        const CheckboxCaption& c = captions[n - 1];
        rec.setText(OPT::checkboxShort(n), QString::fromUtf8(c.shortCaption));
        rec.setText(OPT::checkboxLong(n), QString::fromUtf8(c.longCaption));
        rec.setText(OPT::checkboxDesc(n), QString::fromUtf8(c.description));
        rec.setNum(OPT::checkboxReq(n), c.required ? 1 : 0);
    }
}

// Returns false at the first nonzero colour and leaves the record untouched. Only when every
// colour field is zero does it write the default colours, turn ColourTabs off and return true.
bool repairOptionsColours(Record& rec)
{
    for (int field : OPT::colourFields) {
        if (rec.num(field) != 0)
            return false;
    }
    setDefaultColours(rec);
    return true;
}

}  // namespace hal::app
