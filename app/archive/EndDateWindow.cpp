/*
 * Asks for an end date and then runs a bulk archive or bulk delete up to that date. A Layout
 * supplies the procedure name, the captions, the default age in years and the wording of the
 * confirmation. accept asks that question, then runs the process synchronously with the chosen day
 * number. The dialog closes only after the process returns. run restores the window's placement
 * under the procedure name before showing it and saves it afterwards.
 */
#include "archive/EndDateWindow.h"

#include "archive/ArchiveMessages.h"
#include "archive/BulkArchiveProcess.h"
#include "archive/BulkDeleteProcess.h"
#include "errors/ErrorManager.h"
#include "errors/Presenter.h"
#include "store/DayNumbers.h"
#include "ui/DateCalendar.h"
#include "ui/WindowPlacement.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace hal::app {

EndDateWindow::EndDateWindow(const Layout& layout, std::function<void(int)> process, QWidget* parent)
    : QDialog(parent), m_layout(layout), m_process(std::move(process))
{
    setObjectName(layout.procedure);
    setWindowTitle(layout.caption);
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(layout.prompt, this));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("LOC:ToDate"));
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setMinimumDate(QDate(1801, 1, 1));
    row->addWidget(m_date);
    m_calendar = new QPushButton(QStringLiteral("..."), this);
    m_calendar->setObjectName(QStringLiteral("SelectEndDate"));
    m_calendar->setToolTip(QStringLiteral("Select End Date"));
    row->addWidget(m_calendar);
    outer->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);
    // The default end date is today moved back by the layout's number of years.
    setToDate(yearsBefore(store::today(), layout.years));
    // Whatever day selectDate returns replaces the date shown.
    connect(m_calendar, &QPushButton::clicked, this, [this] { setToDate(ui::selectDate(toDate(), this)); });
    connect(m_ok, &QPushButton::clicked, this, &EndDateWindow::accept);
    connect(m_cancel, &QPushButton::clicked, this, &EndDateWindow::reject);
}

int EndDateWindow::toDate() const { return store::dayNumber(m_date->date()); }

void EndDateWindow::setToDate(int day) { m_date->setDate(store::dateOfDay(day)); }

QString EndDateWindow::longDateText(int day)
{
    // The C locale keeps the month abbreviation the same whatever the system's language is.
    return QLocale::c().toString(store::dateOfDay(day), QStringLiteral("dd MMM yyyy"));
}

// QDate::addYears turns 29 February into 28 February when the target year is not a leap year.
int EndDateWindow::yearsBefore(int day, int years) { return store::dayNumber(store::dateOfDay(day).addYears(-years)); }

void EndDateWindow::accept()
{
    const int day = toDate();
    // Declining leaves the window open with its date, and nothing is processed.
    if (!confirmArchiveStep(m_layout.questionTitle, m_layout.question(longDateText(day))))
        return;
    // The process runs inside accept, so the dialog reports Accepted only once the process has
    // returned.
    m_process(day);
    QDialog::accept();
}

int EndDateWindow::run()
{
    ProcedureScope scope(m_layout.procedure);
    platform::IniFile ini = ui::programSettings();
    ui::restorePlacement(*this, ini, m_layout.procedure);
    const int result = presenter().exec(*this);
    ui::savePlacement(*this, ini, m_layout.procedure);
    return result;
}

const EndDateWindow::Layout& bulkArchiveLayout()
{
    // Archiving defaults to five years back.
    static const EndDateWindow::Layout l{
        QStringLiteral("BulkArchive"),
        QStringLiteral("Bulk Archive"),
        QStringLiteral("Archive all jobs before:"),
        5,
        QStringLiteral("Archive Jobs"),
        [](const QString& date) {
            return QStringLiteral("Are you sure you want to archive all jobs before ") + date + QStringLiteral(" ?");
        },
    };
    return l;
}

const EndDateWindow::Layout& bulkDeleteLayout()
{
    // Deleting defaults to ten years back, and its question warns that the delete cannot be
    // undone.
    static const EndDateWindow::Layout l{
        QStringLiteral("BulkDeleteArchive"),
        QStringLiteral("Delete Archive"),
        QStringLiteral("Delete archives before:"),
        10,
        QStringLiteral("Delete Archive"),
        [](const QString& date) {
            return QStringLiteral("Are you sure you want to PERMANENTLY DELETE all archives before ") + date
                   + QStringLiteral(" ?||THIS CANNOT BE UNDONE!");
        },
    };
    return l;
}

int bulkArchive(DiaryData& data, QWidget* parent)
{
    // The process's count is discarded; the caller gets the dialog's result code.
    EndDateWindow window(
        bulkArchiveLayout(), [&data, parent](int toDate) { BulkArchiveProcess(data, toDate).run(parent); }, parent);
    return window.run();
}

int bulkDeleteArchive(DiaryData& data, QWidget* parent)
{
    EndDateWindow window(
        bulkDeleteLayout(), [&data, parent](int toDate) { BulkDeleteProcess(data, toDate).run(parent); }, parent);
    return window.run();
}

}  // namespace hal::app
