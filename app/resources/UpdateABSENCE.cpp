/*
 * Absence record form. Only the comment is bound to its field; the driver, date and reason
 * controls are filled and read by hand in recordToScreen and screenToRecord. Dates are kept as day
 * numbers, and a date box at its minimum stands for day 0 (no date) and shows blank. pullUpEndDate
 * keeps the to-date no earlier than the from-date, and m_pulling stops the date changes it makes
 * itself from re-entering it. The driver list holds the people who are not crew-only, read through
 * the driver alias, and its button adds or amends a driver and refills the list.
 */
#include "resources/UpdateABSENCE.h"

#include "data/DiaryData.h"
#include "data/View.h"
#include "errors/Presenter.h"
#include "resources/UpdateDRIVER.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"
#include "ui/DateCalendar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace hal::app {

namespace {

// The minimum date is the no-date value: with special value text set, a box at its minimum shows a
// blank.
QDateEdit* dateBox(QWidget* parent, const char* name)
{
    auto* box = new QDateEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    box->setMinimumDate(store::dateOfDay(4));
    box->setSpecialValueText(QStringLiteral(" "));
    return box;
}

int dayOf(const QDateEdit* box)
{
    // A box at its minimum reads back as 0, and any other date as its day number.
    return box->date() == box->minimumDate() ? 0 : store::dayNumber(box->date());
}

// Zero or negative days show the blank minimum.
void showDay(QDateEdit* box, int day) { box->setDate(day > 0 ? store::dateOfDay(day) : box->minimumDate()); }

}  // namespace

const QStringList& UpdateABSENCE::reasons()
{
    // The empty first entry allows an absence with no reason.
    static const QStringList r{QString(), QStringLiteral("HOLIDAY"), QStringLiteral("SICKNESS"), QStringLiteral("OTHER")};
    return r;
}

UpdateABSENCE::UpdateABSENCE(DiaryData& data, QWidget* parent)
    : detail::AbsenceFormTable(ui::DataFormTable(data.relate(absenceTable()))),
      ui::FormWindow(QStringLiteral("UpdateABSENCE"), m_absenceTable, parent),
      m_data(data)
{
    // The table is kept open for the form's life and closed in the destructor.
    m_data.access(absenceTable()).open();
    setWindowTitle(QStringLiteral("Absence Details"));

    auto* driverRow = new QHBoxLayout;
    m_driver = new QComboBox(this);
    m_driver->setObjectName(QStringLiteral("DRI:DRIVER"));
    m_driverButton = new QPushButton(QStringLiteral("..."), this);
    m_driverButton->setObjectName(QStringLiteral("DriverUpdate"));
    m_driverButton->setToolTip(QStringLiteral("Add or amend a driver"));
    driverRow->addWidget(m_driver, 1);
    driverRow->addWidget(m_driverButton);
    fields()->addRow(QStringLiteral("Driver:"), driverRow);

    auto dateRow = [this](const QString& caption, QDateEdit*& box, QPushButton*& button, const char* name,
                          const char* buttonName) {
        auto* row = new QHBoxLayout;
        box = dateBox(this, name);
        button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setToolTip(QStringLiteral("Select a Date"));
        row->addWidget(box, 1);
        row->addWidget(button);
        fields()->addRow(caption, row);
    };
    dateRow(QStringLiteral("From Date:"), m_from, m_fromCalendar, "ABS:FROMDATE", "FromCalendar");
    dateRow(QStringLiteral("To Date:"), m_to, m_toCalendar, "ABS:TODATE", "ToCalendar");

    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("ABS:REASON"));
    m_reason->addItems(reasons());
    fields()->addRow(QStringLiteral("Reason:"), m_reason);
    m_comment = new QLineEdit(this);
    m_comment->setObjectName(QStringLiteral("ABS:COMMENT"));
    m_comment->setMaxLength(absenceTable().fields[ABS::Comment].width);
    fields()->addRow(QStringLiteral("Comment:"), m_comment);
    bindField(m_comment, ABS::Comment);
    okButton()->setText(QStringLiteral("OK"));
    cancelButton()->setText(QStringLiteral("Cancel"));

    connect(m_fromCalendar, &QPushButton::clicked, this, [this] { chooseDate(m_from); });
    connect(m_toCalendar, &QPushButton::clicked, this, [this] { chooseDate(m_to); });
    // A change in either box re-runs the check, so the to-date follows a later from-date.
    connect(m_from, &QDateEdit::dateChanged, this, [this] { pullUpEndDate(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { pullUpEndDate(); });
    connect(m_driverButton, &QPushButton::clicked, this, &UpdateABSENCE::editDriver);
    // The list is filled here and refilled only after a driver is added or amended.
    fillDrivers();
}

UpdateABSENCE::~UpdateABSENCE() { m_data.access(absenceTable()).close(); }

ui::Response UpdateABSENCE::call(DiaryData& data, QWidget* parent)
{
    UpdateABSENCE form(data, parent);
    return form.run();
}

void UpdateABSENCE::fillDrivers()
{
    // The selection is remembered by its data and restored after the refill; if that name is gone,
    // the blank entry at index 0 is chosen.
    const QString current = m_driver->currentData().toString();
    m_driver->clear();
    m_driver->addItem(QString(), QString());
    // Its own alias, so filling the list moves no buffer a list window may be reading.
    data::FILEMANAGER& file = m_data.access(aliasDriverTable());
    // If the alias fails to open, the list keeps only the blank entry.
    if (file.open() != Level::Benign)
        return;
    data::View view(file);
    view.setOrder(DRI::ByDriver);
    // Crew-only people are left out, so only non-crew people are offered.
    view.setFilter(QStringLiteral("A_DRI:CrewOnly=0"));
    if (view.open() == Level::Benign) {
        while (view.next() == store::Ok) {
            const QString name = file.rec().text(DRI::Driver).trimmed();
            m_driver->addItem(name, name);
        }
        view.close();
    }
    file.close();
    m_driver->setCurrentIndex(std::max(0, m_driver->findData(current)));
}

void UpdateABSENCE::recordReady()
{
    store::Record& r = formTable().rec();
    // A new absence starts and ends on the global date.
    if (request() == ui::Request::Insert) {
        r.setNum(ABS::FromDate, globals().date);
        r.setNum(ABS::ToDate, globals().date);
    }
    const bool view = request() == ui::Request::View;
    // In View these controls are disabled, while the date boxes and the comment are made read-only
    // instead.
    for (QWidget* w : std::initializer_list<QWidget*>{m_driver, m_driverButton, m_fromCalendar, m_toCalendar, m_reason})
        w->setEnabled(!view);
    m_from->setReadOnly(view);
    m_to->setReadOnly(view);
    m_comment->setReadOnly(view);
}

void UpdateABSENCE::recordToScreen()
{
    // The base call runs first, so the bound comment is shown before the hand-filled controls.
    FormWindow::recordToScreen();
    const store::Record& r = formTable().rec();
    const QString name = r.text(ABS::Driver).trimmed();
    int i = m_driver->findData(name);
    if (i < 0 && !name.isEmpty()) {
        // A person no longer offered (crew only since) keeps their absence as it is.
        m_driver->addItem(name, name);
        i = m_driver->count() - 1;
    }
    m_driver->setCurrentIndex(std::max(0, i));
    const QString reason = r.text(ABS::Reason);
    // A stored reason that is not in the fixed list is added to it, so saving writes that same
    // reason back.
    int j = m_reason->findText(reason);
    if (j < 0) {
        m_reason->addItem(reason);
        j = m_reason->count() - 1;
    }
    m_reason->setCurrentIndex(j);
    // m_pulling blocks pullUpEndDate while both dates are being shown, so showing the from-date
    // cannot move the to-date before it is loaded. The single call afterwards then checks the
    // pair.
    m_pulling = true;
    showDay(m_from, int(r.num(ABS::FromDate)));
    showDay(m_to, int(r.num(ABS::ToDate)));
    m_pulling = false;
    pullUpEndDate();
}

void UpdateABSENCE::screenToRecord()
{
    FormWindow::screenToRecord();
    // The to-date is pulled up before the days are read, so a saved range never ends before it
    // starts; for example, from 1010 and to 1005 are saved as 1010 to 1010.
    pullUpEndDate();
    store::Record& r = formTable().rec();
    r.setText(ABS::Driver, m_driver->currentData().toString());
    r.setText(ABS::Reason, m_reason->currentText());
    r.setNum(ABS::FromDate, dayOf(m_from));
    r.setNum(ABS::ToDate, dayOf(m_to));
}

void UpdateABSENCE::pullUpEndDate()
{
    if (m_pulling)
        return;
    const int from = dayOf(m_from);
    // A blank from-date (0) imposes nothing on the to-date.
    if (from > 0 && dayOf(m_to) < from) {
        m_pulling = true;
        showDay(m_to, from);
        m_pulling = false;
    }
}

void UpdateABSENCE::chooseDate(QDateEdit* box)
{
    const int day = dayOf(box);
    const int chosen = ui::selectDate(day, this);
    // The box changes only when the calendar returns a different day.
    if (chosen != day)
        showDay(box, chosen);
    pullUpEndDate();
}

void UpdateABSENCE::editDriver()
{
    if (request() == ui::Request::View)
        return;
    const QString name = addOrAmend(m_data, UpdateDRIVER::layout(), m_driver->currentData().toString(), this);
    // An empty result means nothing was stored, so the list and the selection stay as they were.
    if (name.isEmpty())
        return;
    // The list is refilled so that a new or renamed driver appears, and then that name is
    // selected.
    fillDrivers();
    const int i = m_driver->findData(name);
    if (i >= 0)
        m_driver->setCurrentIndex(i);
}

}  // namespace hal::app
