/*
 * Asks for a file name, a date range and whose job-days to include, then writes them as an
 * iCalendar file. The constructor fills the name from the program settings and sets the dates to
 * the current Monday-to-Sunday week. It fills editable driver and truck lists from their tables.
 * OK runs exportNow: it validates the choices, builds a CalendarFeed through addSelection and asks
 * before replacing an existing file. It then writes the file atomically, remembers the name and
 * closes the dialog. run() shows the dialog through the presenter, restoring and saving its
 * placement around it.
 */
#include "calendar/ExportCalendar.h"

#include "data/DiaryData.h"
#include "errors/Presenter.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"
#include "ui/WindowPlacement.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace hal::app {

namespace {
const QString kTitle = QStringLiteral("Export Calendar");

// Returns the presenter's answer, one of the button values.
int tell(const QString& text, MessageIcon icon, int buttons = ButtonOk, int defaultButton = ButtonOk)
{
    Message m;
    m.title = kTitle;
    m.text = expandLineBreaks(text);
    m.icon = icon;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    return presenter().message(m);
}

QDateEdit* dateEntry(const QString& name, QWidget* parent)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}
}  // namespace

ExportCalendar::ExportCalendar(DiaryData& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("ExportCalendar"));
    setWindowTitle(kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* fileRow = new QHBoxLayout;
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("FileName"));
    // Reads the last exported file name from the program settings, falling back to the default
    // name.
    const platform::IniFile ini = ui::programSettings();
    m_fileName->setText(ini.read(QString::fromLatin1(kSection), QString::fromLatin1(kFileNameKey),
                                 QString::fromLatin1(kDefaultFileName)));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("Browse"));
    browse->setToolTip(QStringLiteral("Choose the file"));
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Filename:"), fileRow);

    auto* dates = new QHBoxLayout;
    m_start = dateEntry(QStringLiteral("Start"), this);
    m_end = dateEntry(QStringLiteral("End"), this);
    auto* thisWeek = new QPushButton(QStringLiteral("This Week"), this);
    thisWeek->setObjectName(QStringLiteral("ThisWeek"));
    auto* nextWeek = new QPushButton(QStringLiteral("Next Week"), this);
    nextWeek->setObjectName(QStringLiteral("NextWeek"));
    dates->addWidget(m_start);
    dates->addWidget(new QLabel(QStringLiteral("End:"), this));
    dates->addWidget(m_end);
    dates->addWidget(thisWeek);
    dates->addWidget(nextWeek);
    form->addRow(QStringLiteral("Start:"), dates);
    layout->addLayout(form);

    auto* whose = new QGroupBox(QStringLiteral("Jobs of"), this);
    auto* grid = new QGridLayout(whose);
    m_all = new QRadioButton(QStringLiteral("&All jobs"), whose);
    m_all->setObjectName(QStringLiteral("AllJobs"));
    m_driver = new QRadioButton(QStringLiteral("D&river:"), whose);
    m_driver->setObjectName(QStringLiteral("OneDriver"));
    m_truck = new QRadioButton(QStringLiteral("&Truck:"), whose);
    m_truck->setObjectName(QStringLiteral("OneTruck"));
    m_drivers = new QComboBox(whose);
    m_drivers->setObjectName(QStringLiteral("Drivers"));
    m_drivers->setEditable(true);
    m_trucks = new QComboBox(whose);
    m_trucks->setObjectName(QStringLiteral("Trucks"));
    m_trucks->setEditable(true);
    grid->addWidget(m_all, 0, 0, 1, 2);
    grid->addWidget(m_driver, 1, 0);
    grid->addWidget(m_drivers, 1, 1);
    grid->addWidget(m_truck, 2, 0);
    grid->addWidget(m_trucks, 2, 1);
    grid->setColumnStretch(1, 1);
    m_all->setChecked(true);
    layout->addWidget(whose);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    // Drivers are filtered on both the archived and crew-only fields. Trucks pass -1 because they
    // have no crew-only field.
    fillNames(m_drivers, driverTable(), DRI::ByDriver, DRI::Driver, DRI::Archived, DRI::CrewOnly);
    fillNames(m_trucks, truckTable(), TRU::ByTruckRegNo, TRU::TruckRegNo, TRU::Archived, -1);
    // The lists stay disabled until their radio button is checked. The toggled connections below
    // switch them on and off.
    m_drivers->setEnabled(false);
    m_trucks->setEnabled(false);
    setWeek(0);

    connect(browse, &QPushButton::clicked, this, &ExportCalendar::chooseFile);
    connect(thisWeek, &QPushButton::clicked, this, [this] { setWeek(0); });
    connect(nextWeek, &QPushButton::clicked, this, [this] { setWeek(1); });
    connect(m_driver, &QRadioButton::toggled, m_drivers, &QWidget::setEnabled);
    connect(m_truck, &QRadioButton::toggled, m_trucks, &QWidget::setEnabled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &ExportCalendar::exportNow);
}

// When the table cannot be opened the list stays empty and no message is shown here. Names are
// added in key order, and duplicates are kept.
void ExportCalendar::fillNames(QComboBox* box, const store::TableDef& def, int key, int nameField, int archivedField,
                               int crewOnlyField)
{
    // Hidden people and trucks and crew who never drive are left out of the lists; a name can
    // still be typed.
    data::FILEMANAGER& file = m_data.access(def);
    if (file.open() != Level::Benign)
        return;
    file.setOrder(key);
    while (file.next() == Level::Benign) {
        const store::Record& r = file.rec();
        if (r.num(archivedField) != 0 || (crewOnlyField >= 0 && r.num(crewOnlyField) != 0))
            continue;
        box->addItem(r.text(nameField).trimmed());
    }
    file.close();
}

void ExportCalendar::setWeek(int weeksAhead)
{
    const int today = store::today();
    // Day numbers modulo 7 give 0 for Sunday: step back to Monday.
    const int monday = today - (store::weekdayOfDay(today) + 6) % 7 + 7 * weeksAhead;
    m_start->setDate(store::dateOfDay(monday));
    // The end date is the Sunday six days after the Monday.
    m_end->setDate(store::dateOfDay(monday + 6));
}

void ExportCalendar::chooseFile()
{
    // An empty answer means the user cancelled, and the current name is kept.
    const QString chosen = presenter().saveFileName(this, QStringLiteral("Export Calendar"), m_fileName->text(),
                                                    QStringLiteral("iCalendar files (*.ics);;All files (*)"));
    if (!chosen.isEmpty())
        m_fileName->setText(chosen);
}

CalendarSelection ExportCalendar::selection() const
{
    CalendarSelection s;
    if (m_driver->isChecked()) {
        s.kind = CalendarSelection::Driver;
        s.name = m_drivers->currentText().trimmed();
    } else if (m_truck->isChecked()) {
        s.kind = CalendarSelection::Truck;
        s.name = m_trucks->currentText().trimmed();
    }
    // With neither the driver nor the truck button checked, the kind stays AllJobs.
    s.fromDay = store::dayNumber(m_start->date());
    s.toDay = store::dayNumber(m_end->date());
    return s;
}

void ExportCalendar::exportNow()
{
    const CalendarSelection s = selection();
    const QString name = m_fileName->text().trimmed();
    // The checks run in this order: file name, then person or truck, then dates. Each failure
    // keeps the dialog open.
    if (name.isEmpty()) {
        tell(QStringLiteral("Please enter the name of the file to write."), MessageIcon::Warning);
        m_fileName->setFocus();
        return;
    }
    if (s.kind != CalendarSelection::AllJobs && s.name.isEmpty()) {
        tell(s.kind == CalendarSelection::Driver ? QStringLiteral("Please choose a driver.")
                                                 : QStringLiteral("Please choose a truck."),
             MessageIcon::Warning);
        return;
    }
    if (s.toDay < s.fromDay) {
        tell(QStringLiteral("The end date is before the start date."), MessageIcon::Warning);
        m_end->setFocus();
        return;
    }

    // The calendar is named "<product> - <selection>" and stamped with the current UTC time.
    CalendarFeed feed(globals().productName + QStringLiteral(" - ") + s.description(), zone,
                      QDateTime::currentDateTimeUtc());
    const int added = addSelection(feed, m_data, s);
    // On a failed read the file is never touched.
    if (added < 0) {
        tell(QStringLiteral("The diary could not be read.||Nothing has been written."), MessageIcon::Critical);
        return;
    }
    const QString range = m_start->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
                          + m_end->date().toString(QStringLiteral("dd/MM/yyyy"));
    // A calendar with no events is not a valid file, and one to import would add nothing.
    if (added == 0) {
        tell(QStringLiteral("There are no job-days for ") + s.description() + QStringLiteral(" from ") + range
                 + QStringLiteral(".||Nothing has been written."),
             MessageIcon::Information);
        return;
    }

    const QString path = platform::toLocalPath(name);
    // No is the default. Any answer but Yes leaves the existing file and the dialog as they are.
    if (QFileInfo::exists(path)
        && tell(QStringLiteral("The file ") + name + QStringLiteral(" already exists.||Do you want to replace it?"),
                MessageIcon::Question, ButtonYes | ButtonNo, ButtonNo)
               != ButtonYes)
        return;
    // Written aside and then put in place, so a failed export never leaves half a calendar
    // where the last good one was.
    QSaveFile out(path);
    const QByteArray text = feed.text();
    // Fails on any of a failed open, a short write or a failed commit. A QSaveFile destroyed
    // without commit discards its temporary file.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        tell(QStringLiteral("The file ") + name + QStringLiteral(" could not be written.||") + out.errorString(),
             MessageIcon::Critical);
        return;
    }
    // The name is remembered only after a successful write, as typed rather than as the local
    // path.
    platform::IniFile ini = ui::programSettings();
    ini.write(QString::fromLatin1(kSection), QString::fromLatin1(kFileNameKey), name);
    tell(QString::number(added) + (added == 1 ? QStringLiteral(" job-day") : QStringLiteral(" job-days"))
             + QStringLiteral(" of ") + s.description() + QStringLiteral(" from ") + range
             + QStringLiteral(" written to ") + name + u'.',
         MessageIcon::Information);
    // Only a successful export closes the dialog.
    accept();
}

void ExportCalendar::run(DiaryData& data, QWidget* parent)
{
    // The placement is stored under the object name "ExportCalendar". It is restored before the
    // dialog is shown and saved after it closes.
    ExportCalendar window(data, parent);
    platform::IniFile ini = ui::programSettings();
    ui::restorePlacement(window, ini, window.objectName());
    presenter().exec(window);
    ui::savePlacement(window, ini, window.objectName());
}

}  // namespace hal::app
