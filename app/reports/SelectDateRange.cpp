/*
 * Asks for a date range, and optionally a driver, before a report runs. Dates travel as day
 * numbers: the store helpers turn them into QDate for the two date edits, and fromDate and toDate
 * turn them back. initialRange picks the dates shown at opening. After the start date is edited or
 * picked, an end date before it is moved up to it. The two free functions run the dialog modally
 * through the presenter and write the caller's values back only on OK.
 */
#include "reports/SelectDateRange.h"

#include "data/DiaryData.h"
#include "diary/CalendarPlacement.h"
#include "errors/Presenter.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"
#include "ui/DateCalendar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hal::app {

namespace {
QDateEdit* dateEdit(QWidget* parent, const QString& name, int day)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setDate(store::dateOfDay(day));
    return e;
}
}  // namespace

std::pair<int, int> SelectDateRange::initialRange(int from, int to, int shownDay)
{
    // A `to` of 0 means none yet, so the end falls back to `shownDay`, which the constructor takes
    // from the global date.
    const int end = to ? to : shownDay;
    if (from)
        return {from, end};
    const QDate e = store::dateOfDay(end);
    if (!e.isValid())
        return {end, end};
    // Month minus one and day plus one, then normalised: month 0 is December of the year
    // before, and a day past the month's end runs on into the next month.
    int year = e.year();
    int month = e.month() - 1;
    if (month == 0) {
        month = 12;
        --year;
    }
    // For an end of 15/03/2026: 01/02/2026 plus 15 days gives 16/02/2026. For 31/03/2026:
    // 01/02/2026 plus 31 days runs past February to 04/03/2026. For 31/01/2026 the month becomes
    // December 2025 and the start is 01/01/2026.
    const QDate start = QDate(year, month, 1).addDays(e.day());
    return {store::dayNumber(start), end};
}

SelectDateRange::SelectDateRange(int from, int to, bool withDriver, const QStringList& drivers, const QString& driver,
                                 QWidget* parent)
    : QDialog(parent)
{
    setObjectName(withDriver ? QStringLiteral("SelectDriverDateRange") : QStringLiteral("SelectDateRange"));
    setWindowTitle(withDriver ? QStringLiteral("Select a Driver & Date Range") : QStringLiteral("Select Date Range"));
    const auto [start, end] = initialRange(from, to, globals().date);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    if (withDriver) {
        m_driver = new QComboBox(this);
        m_driver->setObjectName(QStringLiteral("Driver"));
        m_driver->addItems(drivers);
        // findText gives -1 for a name not in the list, which leaves the box with no driver
        // chosen.
        m_driver->setCurrentIndex(m_driver->findText(driver));
        auto* clear = new QPushButton(QStringLiteral("X"), this);
        clear->setObjectName(QStringLiteral("ClearDriver"));
        clear->setToolTip(QStringLiteral("Clear driver name"));
        // With no item chosen currentText is empty, so driver() returns an empty name.
        connect(clear, &QPushButton::clicked, this, [this] { m_driver->setCurrentIndex(-1); });
        grid->addWidget(new QLabel(QStringLiteral("Driver:"), this), row, 0);
        grid->addWidget(m_driver, row, 1);
        grid->addWidget(clear, row, 2);
        ++row;
    } else {
        layout->addWidget(new QLabel(QStringLiteral("Please select a range of dates:"), this));
    }
    m_start = dateEdit(this, QStringLiteral("Start"), start);
    m_end = dateEdit(this, QStringLiteral("End"), end);
    auto* startCalendar = new QPushButton(QStringLiteral("..."), this);
    startCalendar->setObjectName(QStringLiteral("StartCalendar"));
    auto* endCalendar = new QPushButton(QStringLiteral("..."), this);
    endCalendar->setObjectName(QStringLiteral("EndCalendar"));
    grid->addWidget(new QLabel(QStringLiteral("Start:"), this), row, 0);
    grid->addWidget(m_start, row, 1);
    grid->addWidget(startCalendar, row, 2);
    ++row;
    if (withDriver) {
        auto* all = new QPushButton(QStringLiteral("All Dates"), this);
        all->setObjectName(QStringLiteral("AllDates"));
        connect(all, &QPushButton::clicked, this, [this] {
            m_start->setDate(QDate(2000, 1, 1));
            m_end->setDate(QDate(2099, 12, 31));
        });
        grid->addWidget(all, row, 1);
        ++row;
    }
    grid->addWidget(new QLabel(QStringLiteral("End:"), this), row, 0);
    grid->addWidget(m_end, row, 1);
    grid->addWidget(endCalendar, row, 2);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    // editingFinished comes only from the user leaving or confirming the field. setDate called
    // from code does not emit it, which is why pickDate calls startLeft itself.
    connect(m_start, &QDateEdit::editingFinished, this, &SelectDateRange::startLeft);
    connect(startCalendar, &QPushButton::clicked, this,
            [this] { pickDate(m_start, QStringLiteral("Select Start Date")); });
    connect(endCalendar, &QPushButton::clicked, this, [this] { pickDate(m_end, QStringLiteral("Select End Date")); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* SelectDateRange::button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }

int SelectDateRange::fromDate() const { return store::dayNumber(m_start->date()); }
int SelectDateRange::toDate() const { return store::dayNumber(m_end->date()); }
QString SelectDateRange::driver() const { return m_driver ? m_driver->currentText() : QString(); }

void SelectDateRange::startLeft()
{
    if (m_end->date() < m_start->date())
        m_end->setDate(m_start->date());
}

void SelectDateRange::pickDate(QDateEdit* edit, const QString& caption)
{
    // The calendar opens on the edit's current day and is placed relative to this dialog; the edit
    // changes only when the calendar is accepted.
    ui::DateCalendar calendar(store::dayNumber(edit->date()), this);
    calendar.setWindowTitle(caption);
    placeCalendar(calendar, *this);
    if (presenter().exec(calendar) == QDialog::Accepted)
        edit->setDate(store::dateOfDay(calendar.selectedDay()));
    if (edit == m_start)
        startLeft();
}

bool selectDateRange(int& from, int& to, QWidget* parent)
{
    SelectDateRange dialog(from, to, false, {}, {}, parent);
    if (presenter().exec(dialog) != QDialog::Accepted)
        return false;
    from = dialog.fromDate();
    to = dialog.toDate();
    return true;
}

bool selectDriverDateRange(DiaryData& data, int& from, int& to, QString& driver, QWidget* parent)
{
    QStringList drivers;
    data::FILEMANAGER& people = data.access(driverTable());
    if (people.open() == Level::Benign) {
        // If the DRIVER table does not open, the list stays empty and the dialog still runs.
        // Otherwise names are read in ByDriver key order until next() stops returning Benign.
        people.setOrder(DRI::ByDriver);
        while (people.next() == Level::Benign)
            drivers << people.rec().text(DRI::Driver);
        people.close();
    }
    SelectDateRange dialog(from, to, true, drivers, driver, parent);
    if (presenter().exec(dialog) != QDialog::Accepted)
        return false;
    from = dialog.fromDate();
    to = dialog.toDate();
    // The chosen driver is cut to 20 characters.
    driver = dialog.driver().left(20);
    return true;
}

}  // namespace hal::app
