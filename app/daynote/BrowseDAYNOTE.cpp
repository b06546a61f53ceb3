/*
 * Lists the day notes in date order, one column per row showing the note's date. The window opens
 * the day-note table in its constructor and closes it in its destructor. Any request from the list
 * opens the update form. browse clears the global request, then runs the window.
 */
#include "daynote/BrowseDAYNOTE.h"

#include "daynote/UpdateDAYNOTE.h"
#include "data/DiaryData.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <QLocale>

namespace hal::app {

BrowseDAYNOTE::BrowseDAYNOTE(DiaryData& data, QWidget* parent)
    : detail::DayNoteListSource(data.access(dayNoteTable())),
      ui::ListWindow(QStringLiteral("BrowseDAYNOTE"), m_source, parent),
      m_file(data.access(dayNoteTable()))
{
    m_file.open();
    setWindowTitle(QStringLiteral("Day Notes"));
    addSortOrder({QStringLiteral("ByDate"), DAY::ByDate, 0, {}, {}});
    pane().setColumns({QStringLiteral("Date")}, QStringList{dayNoteTable().fields[DAY::Date].name});
    // Dates as the system's short date; the rows are shaded by the model, as the row format
    // is the list's own.
    list().formatRow = [this](ui::ListRow& row, int) {
        // An invalid date shows as a blank cell rather than as text.
        const QDate d = store::dateOfDay(int(m_file.rec().num(DAY::Date)));
        row.values = QStringList{d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString()};
        row.colours.assign(1, ui::CellColours{});
    };
    model().setShading(true);
    // Captures data by reference, so the DiaryData must outlive the window.
    callForm = [this, &data](ui::Request) {
        UpdateDAYNOTE form(data, this);
        return form.run();
    };
}

BrowseDAYNOTE::~BrowseDAYNOTE() { m_file.close(); }

void BrowseDAYNOTE::browse(DiaryData& data, QWidget* parent)
{
    ui::globalRequest() = ui::Request::None;
    BrowseDAYNOTE window(data, parent);
    window.run();
}

}  // namespace hal::app
