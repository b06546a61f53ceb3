/*
 * Builds the ACTIVITY list window. The base holding the view-list source is built before
 * ListWindow, so the reference ListWindow receives already points at a live object. The
 * constructor opens the file, registers three sort orders, maps six columns to field names and
 * installs a row formatter that shades rows still logged in. The destructor closes the source's
 * view before the file.
 */
#include "activity/BrowseACTIVITY.h"

#include "activity/ActivityColumns.h"
#include "activity/UpdateACTIVITY.h"
#include "data/DiaryData.h"
#include "tables/Tables.h"
#include "ui/ThumbStep.h"

#include <QPushButton>

namespace hal::app {

QString BrowseACTIVITY::loggedInTip()
{
    return QStringLiteral("Still logged in, or closed without logging out: the last login is later than the last "
                          "logout.");
}

BrowseACTIVITY::BrowseACTIVITY(DiaryData& data, QWidget* parent)
    : detail::ActivityListSource(data.access(activityTable())), ui::ListWindow(QStringLiteral("BrowseACTIVITY"),
                                                                               m_source, parent),
      m_file(data.access(activityTable()))
{
    // The matching close is in the destructor, after the list's view has been closed.
    m_file.open();
    setWindowTitle(QStringLiteral("Browse the ACTIVITY file"));
    addSortOrder({QStringLiteral("ByActivityID"), ACT::ByActivityID, 0, {}, std::make_shared<ui::LinearStep>()});
    addSortOrder({QStringLiteral("ByUserGUID"), ACT::ByUserGUID, 0, {}, std::make_shared<ui::TextStep>()});
    addSortOrder({QStringLiteral("ByUsernameDT"), ACT::ByUsernameDT, 0, {}, std::make_shared<ui::TextStep>()});
    QStringList names;
    for (int f : {ACT::UserGUID, ACT::UserName, ACT::LoginDate, ACT::LoginTime, ACT::LogoutDate, ACT::LogoutTime})
        names << activityTable().fields[size_t(f)].name;
    pane().setColumns(activityHeaders(), names);
    model().setShading(true);
    // Reads the record from m_file's buffer rather than from the row, so it relies on the list
    // having loaded that row into the buffer before calling.
    list().formatRow = [this](ui::ListRow& row, int) {
        const store::Record& r = m_file.rec();
        row.values = activityValues(r);
        ui::CellColours colours;
        if (stillLoggedIn(r)) {
            colours.background = kLoggedInColour;
            row.toolTip = loggedInTip();
        }
        // Every cell of the row gets the same colours: the defaults, or the logged-in background.
        row.colours.assign(size_t(row.values.size()), colours);
    };

    // The entries are written by logging in and out; the list only looks and clears.
    button(ui::Request::View)->hide();
    button(ui::Request::Insert)->setText(QStringLiteral("New"));
    button(ui::Request::Insert)->setToolTip(QStringLiteral("Insert a Record"));
    button(ui::Request::Change)->setText(QStringLiteral("Open"));
    button(ui::Request::Change)->setToolTip(QStringLiteral("Change the Record"));
    button(ui::Request::Delete)->setText(QStringLiteral("Delete"));
    button(ui::Request::Delete)->setToolTip(QStringLiteral("Delete the Record"));
    closeButton()->setText(QStringLiteral("Close"));
    closeButton()->setToolTip(QStringLiteral("Close Window"));
    // The request argument is ignored. UpdateACTIVITY::call reads the global request instead and
    // refuses Insert and Change there, so New and Open only report an error.
    callForm = [this, &data](ui::Request) { return UpdateACTIVITY::call(data, this); };
}

BrowseACTIVITY::~BrowseACTIVITY()
{
    m_source.view().close();
    m_file.close();
}

void BrowseACTIVITY::browse(DiaryData& data, QWidget* parent)
{
    // Clearing the global request opens the list for browsing rather than for selecting.
    ui::globalRequest() = ui::Request::None;
    BrowseACTIVITY window(data, parent);
    window.run();
}

}  // namespace hal::app
