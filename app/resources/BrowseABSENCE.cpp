/*
 * Absence list window: a ResourceList over the absence table, read through ABS::ByDriverFromDate,
 * with four columns, and every button opens UpdateABSENCE.
 */
#include "resources/BrowseABSENCE.h"

#include "resources/UpdateABSENCE.h"
#include "tables/Tables.h"

namespace hal::app {

BrowseABSENCE::BrowseABSENCE(DiaryData& data, QWidget* parent) : ResourceList(data, layout(), parent)
{
    // The request argument is not used, so each button opens the same form through
    // UpdateABSENCE::call.
    callForm = [this, &data](ui::Request) { return UpdateABSENCE::call(data, this); };
}

const ResourceListLayout& BrowseABSENCE::layout()
{
    // There is no filter and the archived field is -1, so the window has no Show Hidden box and
    // every absence shows. With no crew field and bookingKey left at -1, rows get no mark and no
    // booking tip.
    static const ResourceListLayout l{
        QStringLiteral("BrowseABSENCE"),
        QStringLiteral("Absences"),
        &absenceTable(),
        ABS::ByDriverFromDate,
        QStringLiteral("ByDriverFromDate"),
        QString(),
        -1,
        {QStringLiteral("Driver"), QStringLiteral("From Date"), QStringLiteral("To Date"), QStringLiteral("Comment")},
        {ABS::Driver, ABS::FromDate, ABS::ToDate, ABS::Comment},
        -1,
        QStringLiteral("Absence List"),
    };
    return l;
}

ui::Response BrowseABSENCE::call(DiaryData& data, QWidget* parent)
{
    // The window lives only for this run, and its destructor closes the files its constructor
    // opened.
    BrowseABSENCE window(data, parent);
    return window.run();
}

}  // namespace hal::app
