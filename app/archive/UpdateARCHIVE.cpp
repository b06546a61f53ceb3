/*
 * Shows one archived job-day in a read-only form over the archive table, with six tabs. The
 * constructor builds each tab and hands every field to show(). show() makes the right kind of
 * control and records it in m_shown with its field and display kind. recordToScreen later walks
 * that list in the same order to fill the controls from the archive record's buffer. The static
 * call() refuses insert and change requests, opens the archive table, runs the form, and closes
 * the table only after the form is gone.
 */
#include "archive/UpdateARCHIVE.h"

#include "data/DiaryData.h"
#include "diary/ClashChecks.h"
#include "errors/StandardMessages.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hal::app {

namespace {
// Formats a stored time number as the system locale's short time. A number that timeOfNumber turns
// into an invalid QTime gives an empty string, so the box stays blank.
QString timeText(qint64 time)
{
    const QTime t = store::timeOfNumber(int(time));
    return t.isValid() ? QLocale::system().toString(t, QLocale::ShortFormat) : QString();
}
}  // namespace

// ArchiveFormTable is listed first among the bases, so m_archiveTable is built before FormWindow
// receives a reference to it. Base classes are built in declaration order, so swapping the bases
// would hand FormWindow an unbuilt table.
UpdateARCHIVE::UpdateARCHIVE(DiaryData& data, QWidget* parent)
    : detail::ArchiveFormTable(ui::DataFormTable(data.relate(archiveTable()))), ui::FormWindow(
                                                                                    QStringLiteral("UpdateARCHIVE"),
                                                                                    m_archiveTable, parent)
{
    viewCaption = QStringLiteral("View Details");
    // The list has asked "PERMANENTLY" already: a delete request deletes without a second question.
    deleteAction = 4;
    // This assumes FormWindow's layout is a QVBoxLayout. Inserting at index 0 puts the tabs above
    // everything FormWindow has already placed. The stretch of 1 lets the tabs take the spare
    // height.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    outer->insertWidget(0, m_tabs, 1);

    QWidget* general = addTab(QStringLiteral("General"));
    show(general, QStringLiteral("Type:"), ARC::Type, Shows::Text);
    show(general, QStringLiteral("Box Run Type:"), ARC::BoxRunType, Shows::Text);
    show(general, QStringLiteral("Date:"), ARC::Date, Shows::Date);
    show(general, QStringLiteral("Customer Name:"), ARC::CustomerName, Shows::Text);
    show(general, QStringLiteral("Home No:"), ARC::CustomerHomeNo, Shows::Text);
    show(general, QStringLiteral("Work No:"), ARC::CustomerWorkNo, Shows::Text);
    show(general, QStringLiteral("Email:"), ARC::CustomerEmail, Shows::Text);
    show(general, QStringLiteral("Depot Time:"), ARC::DepotTime, Shows::Time);
    show(general, QStringLiteral("Site Time:"), ARC::SiteTime, Shows::Time);
    show(general, QStringLiteral("Job No:"), ARC::DiaryID, Shows::Number);

    QWidget* more = addTab(QStringLiteral("General (cont.)"));
    show(more, QStringLiteral("Loading Address:"), ARC::LoadingAddress, Shows::Lines);
    show(more, QStringLiteral("Unloading Address:"), ARC::UnloadingAddress, Shows::Lines);
    show(more, QStringLiteral("Volume:"), ARC::Volume, Shows::Number);
    show(more, QStringLiteral("Reference:"), ARC::Reference, Shows::Text);
    show(more, QStringLiteral("Status:"), ARC::Status, Shows::Text);
    show(more, QStringLiteral("Special Instruction:"), ARC::SpecialInstruction, Shows::Lines);

    QWidget* ticks = addTab(QStringLiteral("General (cont. 2)"));
    show(ticks, QStringLiteral("(Storage)"), ARC::Storage, Shows::Flag);
    // Always holds 20 captions. Caption n-1 belongs to tick box n.
    const QStringList captions = tickCaptions(data);
    for (int n = 1; n <= 20; ++n)
        show(ticks, captions.value(n - 1), ARC::checkbox(n), Shows::Flag);

    QWidget* crew = addTab(QStringLiteral("General (cont. 3)"));
    // The three truck fields are assumed to be consecutive, so TruckRegNo1 + 1 and + 2 reach
    // trucks 2 and 3. The same holds for the drivers below.
    for (int n = 1; n <= 3; ++n)
        show(crew, QStringLiteral("Truck %1:").arg(n), ARC::TruckRegNo1 + n - 1, Shows::Text);
    for (int n = 1; n <= 3; ++n)
        show(crew, QStringLiteral("Driver %1:").arg(n), ARC::Driver1 + n - 1, Shows::Text);
    show(crew, QStringLiteral("Crew Number:"), ARC::CrewNumber, Shows::Number);
    show(crew, QStringLiteral("Crew Names:"), ARC::CrewNames, Shows::Lines);
    show(crew, QStringLiteral("Drivers Informed"), ARC::DriverInformed, Shows::Flag);
    show(crew, QStringLiteral("Crew Informed"), ARC::CrewInformed, Shows::Flag);

    QWidget* archived = addTab(QStringLiteral("General (cont. 4)"));
    show(archived, QStringLiteral("Date Archived:"), ARC::DateArchived, Shows::Date);
    show(archived, QStringLiteral("Time Archived:"), ARC::TimeArchived, Shows::Time);
    show(archived, QStringLiteral("User Archived:"), ARC::UserArchived, Shows::Text);

    QWidget* audit = addTab(QStringLiteral("Audit Info"));
    show(audit, QStringLiteral("Date Created:"), ARC::DateCreated, Shows::Date);
    show(audit, QStringLiteral("Time Created:"), ARC::TimeCreated, Shows::Time);
    show(audit, QStringLiteral("User Created:"), ARC::UserCreated, Shows::Text);
    show(audit, QStringLiteral("Date Last Amended:"), ARC::DateLastAmended, Shows::Date);
    show(audit, QStringLiteral("Time Last Amended:"), ARC::TimeLastAmended, Shows::Time);
    show(audit, QStringLiteral("User Last Amended:"), ARC::UserLastAmended, Shows::Text);
}

// Each page gets a QFormLayout, which show() casts back without checking. Pages passed to show()
// must therefore come from here.
QWidget* UpdateARCHIVE::addTab(const QString& caption)
{
    auto* page = new QWidget(m_tabs);
    new QFormLayout(page);
    m_tabs->addTab(page, caption);
    return page;
}

QStringList UpdateARCHIVE::tickCaptions(DiaryData& data)
{
    // The tick boxes carry the office's own captions.
    data::FILEMANAGER& options = data.access(optionsTable());
    QStringList captions;
    // `read` remembers whether the open succeeded, so close() runs only when it did. `found` needs
    // all three steps to be Benign; otherwise every caption falls back to the default.
    const bool read = options.open() == Level::Benign;
    const bool found = read && options.setOrder(-1) == Level::Benign && options.next() == Level::Benign;
    for (int n = 1; n <= 20; ++n) {
        const QString caption = found ? options.rec().text(OPT::checkboxLong(n)).trimmed() : QString();
        // For example, a blank or unreadable caption for box 7 becomes "Tick 7".
        captions << (caption.isEmpty() ? QStringLiteral("Tick %1").arg(n) : caption);
    }
    if (read)
        options.close();
    return captions;
}

void UpdateARCHIVE::show(QWidget* tab, const QString& caption, int field, Shows shows)
{
    auto* form = static_cast<QFormLayout*>(tab->layout());
    QWidget* control = nullptr;
    if (shows == Shows::Flag) {
        // A flag is a disabled check box that carries its own caption, so its row has no separate
        // label.
        auto* box = new QCheckBox(caption, tab);
        box->setEnabled(false);
        form->addRow(box);
        control = box;
    } else if (shows == Shows::Lines) {
        auto* lines = new QPlainTextEdit(tab);
        lines->setReadOnly(true);
        // Multi-line fields are capped at 80 pixels high.
        lines->setMaximumHeight(80);
        form->addRow(caption, lines);
        control = lines;
    } else {
        auto* line = new QLineEdit(tab);
        line->setReadOnly(true);
        form->addRow(caption, line);
        control = line;
    }
    // The control is named after the archive field's definition, so it can be found by field name.
    // `field` must index a field that exists in that definition.
    control->setObjectName(archiveTable().fields[size_t(field)].name);
    // Controls are filled in this order.
    m_shown.push_back({control, field, shows});
}

// A linear search that returns the first control registered for the field.
QWidget* UpdateARCHIVE::control(int field) const
{
    for (const Shown& s : m_shown)
        if (s.field == field)
            return s.control;
    return nullptr;
}

void UpdateARCHIVE::recordToScreen()
{
    const store::Record& r = m_archiveTable.rec();
    for (const Shown& s : m_shown) {
        // The number is read for every field, but only Flag, Number, Date and Time use it.
        const qint64 n = r.num(s.field);
        switch (s.shows) {
        case Shows::Flag: static_cast<QCheckBox*>(s.control)->setChecked(n != 0); break;
        case Shows::Lines: static_cast<QPlainTextEdit*>(s.control)->setPlainText(r.text(s.field)); break;
        case Shows::Text: static_cast<QLineEdit*>(s.control)->setText(r.text(s.field)); break;
        case Shows::Number: static_cast<QLineEdit*>(s.control)->setText(QString::number(n)); break;
        // A date number of 0 or below shows blank.
        case Shows::Date: static_cast<QLineEdit*>(s.control)->setText(n > 0 ? shortDateText(int(n)) : QString()); break;
        case Shows::Time: static_cast<QLineEdit*>(s.control)->setText(timeText(n)); break;
        }
    }
}

ui::Response UpdateARCHIVE::call(DiaryData& data, QWidget* parent)
{
    const ui::Request request = ui::globalRequest();
    data::FILEMANAGER& archive = data.access(archiveTable());
    // Both globals are reset: the request to None and the response to Cancelled. The header says
    // callers read the response from there.
    if (request == ui::Request::Insert || request == ui::Request::Change) {
        // An archived job-day is never made or amended here; it comes and goes whole.
        ui::globalRequest() = ui::Request::None;
        archive.errors().raise(request == ui::Request::Insert ? msg::NoInsertForm : msg::NoUpdateForm);
        ui::globalResponse() = ui::Response::Cancelled;
        return ui::Response::Cancelled;
    }
    // A failed open cancels the same way. No message is raised here.
    if (archive.open() != Level::Benign) {
        ui::globalRequest() = ui::Request::None;
        ui::globalResponse() = ui::Response::Cancelled;
        return ui::Response::Cancelled;
    }
    ui::Response response;
    {
        UpdateARCHIVE form(data, parent);
        response = form.run();
    }
    archive.close();
    return response;
}

}  // namespace hal::app
