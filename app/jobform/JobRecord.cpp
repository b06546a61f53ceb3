/*
 * Handles the DIARY record rules of the job form that do not depend on widgets. It fills a new job
 * from the main window's values, clears and sets the created and amended stamps, keeps only the
 * address a box run uses, and carries one day's edits to the other days of the same job. It also
 * inserts a crew name at the text cursor and finds the options colour field for a job type. A
 * copied job-day gets clearStamps before primeJob, and applyBoxRunRules runs before the stamps are
 * set.
 */
#include "jobform/JobRecord.h"

#include "platform/Shell.h"
#include "tables/DiaryTable.h"
#include "tables/OptionsTable.h"

#include <algorithm>

namespace hal::app {

void primeJob(store::Record& rec, const JobPriming& p)
{
    const QString type = p.typeFilter.trimmed();
    // The filter is trimmed first, so a blank or space-only filter also gives a removal.
    const bool notAType = type.isEmpty() || type == QLatin1String("All") || type == QLatin1String("Clash");
    rec.setText(DIA::Type, notAType ? QStringLiteral("Removal") : type);
    rec.setNum(DIA::Date, p.date);
    rec.setNum(DIA::DepotTime, p.depotTime);
    rec.setNum(DIA::SiteTime, p.siteTime);
    rec.setText(DIA::BlockID, p.blockId);
}

void clearStamps(store::Record& rec)
{
    for (int f : {DIA::DateCreated, DIA::TimeCreated, DIA::DateLastAmended, DIA::TimeLastAmended})
        rec.setNum(f, 0);
    rec.setText(DIA::UserCreated, QString());
    rec.setText(DIA::UserLastAmended, QString());
}

// A braced GUID is 38 characters, so any other length from the platform is treated as no id.
QString newBlockId()
{
    const QString id = platform::newGuidText();
    return id.size() == 38 ? id : QString();
}

// Runs just before storing. For example, a Box Run with no box-run type becomes a Delivery and
// loses its unloading address. A Collection loses its loading address instead.
void applyBoxRunRules(store::Record& rec)
{
    if (rec.text(DIA::Type) != QLatin1String("Box Run")) {
        rec.setText(DIA::BoxRunType, QString());
        return;
    }
    if (rec.text(DIA::BoxRunType).isEmpty())
        rec.setText(DIA::BoxRunType, QStringLiteral("Delivery"));
    if (rec.text(DIA::BoxRunType) == QLatin1String("Delivery"))
        rec.setText(DIA::UnloadingAddress, QString());
    else if (rec.text(DIA::BoxRunType) == QLatin1String("Collection"))
        rec.setText(DIA::LoadingAddress, QString());
}

void stampCreated(store::Record& rec, const QString& user, int day, int time)
{
    rec.setNum(DIA::DateCreated, day);
    rec.setNum(DIA::TimeCreated, time);
    rec.setText(DIA::UserCreated, user);
}

void stampAmended(store::Record& rec, const QString& user, int day, int time)
{
    rec.setNum(DIA::DateLastAmended, day);
    rec.setNum(DIA::TimeLastAmended, time);
    rec.setText(DIA::UserLastAmended, user);
}

// These fields identify or date one day of the job, so copyChangedFields never overwrites them
// when a change goes to the whole job.
bool staysWithTheDay(int field)
{
    switch (field) {
    case DIA::DiaryID:
    case DIA::BlockID:
    case DIA::Date:
    case DIA::DateCreated:
    case DIA::TimeCreated:
    case DIA::UserCreated: return true;
    default: return false;
    }
}

// Each field is skipped when the user left it as saved, or when the other day already holds the
// new value. Only fields edited in this session overwrite the other day's own value. With no table
// definition, every field is compared as a number.
bool copyChangedFields(const store::Record& saved, const store::Record& now, store::Record& day)
{
    bool changed = false;
    const store::TableDef* def = now.def();
    for (int f = 0; f < now.size(); ++f) {
        if (staysWithTheDay(f))
            continue;
        if (def && def->fields[size_t(f)].isText()) {
            if (now.utf8(f) == saved.utf8(f) || day.utf8(f) == now.utf8(f))
                continue;
            day.setUtf8(f, now.utf8(f));
        } else {
            if (now.num(f) == saved.num(f) || day.num(f) == now.num(f))
                continue;
            day.setNum(f, now.num(f));
        }
        changed = true;
    }
    return changed;
}

// The cursor is clamped to the text first, so -5 becomes 0. For example, with "Al, Bo," and cursor
// 3, a name that fitText leaves as "Cy" gives "Al, Cy, Bo," and a cursor of 7.
QString insertCrewName(const QString& crewNames, int& cursor, const QString& name)
{
    constexpr int kWidth = 250;
    const int at = std::clamp(cursor, 0, int(crewNames.size()));
    const QString inserted = QLatin1Char(' ') + store::fitText(name, 0) + QLatin1Char(',');
    // The cursor is capped at the width so that it stays inside the cut text.
    cursor = std::min(at + int(inserted.size()), kWidth);
    return (crewNames.left(at) + inserted + crewNames.mid(at)).left(kWidth);
}

// The three fixed types are checked first. User type n (0 to 2) maps to User1Colour + n, so those
// colour fields are taken as consecutive.
int typeColourField(const QString& type, const std::array<QString, 3>& userTypes)
{
    const QString t = type.trimmed();
    if (t == QLatin1String("Box Run"))
        return OPT::BoxRunColour;
    if (t == QLatin1String("Pack Up"))
        return OPT::PackUpColour;
    if (t == QLatin1String("Removal"))
        return OPT::RemovalColour;
    for (int n = 0; n < 3; ++n) {
        // The emptiness check keeps a blank type from matching an unused, blank user type slot.
        if (!t.isEmpty() && t == userTypes[size_t(n)].trimmed())
            return OPT::User1Colour + n;
    }
    return -1;
}

}  // namespace hal::app
