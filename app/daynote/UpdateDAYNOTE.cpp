/*
 * Shows one day-note record as a form with two tabs: a date picker on General and the note text on
 * Note, both over the table the form window was built with. The note moves to and from the record
 * through bindField. The date is moved by hand between the picker and the record's day number in
 * recordToScreen and screenToRecord, each after the base class has handled its own fields.
 * recordReady gives a new record with a zero date today's day number and makes both entries
 * read-only for a View request.
 */
#include "daynote/UpdateDAYNOTE.h"

#include "data/DiaryData.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hal::app {

UpdateDAYNOTE::UpdateDAYNOTE(DiaryData& data, QWidget* parent)
    : detail::DayNoteFormTable(ui::DataFormTable(data.access(dayNoteTable()))),
      ui::FormWindow(QStringLiteral("UpdateDAYNOTE"), m_dayNoteTable, parent)
{
    setWindowTitle(QStringLiteral("Day Note Details"));
    m_tabs = new QTabWidget(this);
    // The tabs go above whatever the form window's layout already holds and take its spare height
    // (stretch 1); the cast relies on that layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_tabs, 1);
    auto* general = new QWidget(m_tabs);
    auto* generalForm = new QFormLayout(general);
    m_date = new QDateEdit(general);
    m_date->setObjectName(QStringLiteral("DAY:Date"));
    m_date->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    m_date->setCalendarPopup(true);
    generalForm->addRow(QStringLiteral("Date:"), m_date);
    m_tabs->addTab(general, QStringLiteral("General"));
    auto* notePage = new QWidget(m_tabs);
    auto* noteForm = new QFormLayout(notePage);
    m_note = new QPlainTextEdit(notePage);
    m_note->setObjectName(QStringLiteral("DAY:Note"));
    noteForm->addRow(QStringLiteral("Note:"), m_note);
    m_tabs->addTab(notePage, QStringLiteral("Note"));
    // Only the note is bound here; the record keeps the date as a day number, so recordToScreen
    // and screenToRecord convert it instead.
    bindField(m_note, DAY::Note);
    okButton()->setText(QStringLiteral("&OK"));
    okButton()->setToolTip(QStringLiteral("Accept data and close the window"));
    cancelButton()->setText(QStringLiteral("&Cancel"));
    cancelButton()->setToolTip(QStringLiteral("Cancel operation"));
}

void UpdateDAYNOTE::recordToScreen()
{
    FormWindow::recordToScreen();
    const QDate d = store::dateOfDay(int(m_dayNoteTable.rec().num(DAY::Date)));
    // A day number that gives no valid date shows today's date in the picker rather than an
    // invalid one.
    m_date->setDate(d.isValid() ? d : QDate::currentDate());
}

void UpdateDAYNOTE::screenToRecord()
{
    FormWindow::screenToRecord();
    m_dayNoteTable.rec().setNum(DAY::Date, store::dayNumber(m_date->date()));
}

// Runs before the record is shown, so the today default set here reaches the picker through
// recordToScreen.
void UpdateDAYNOTE::recordReady()
{
    // A new note is for today unless the user picks another day.
    if (request() == ui::Request::Insert && m_dayNoteTable.rec().num(DAY::Date) == 0)
        m_dayNoteTable.rec().setNum(DAY::Date, store::today());
    const bool viewing = request() == ui::Request::View;
    m_date->setReadOnly(viewing);
    m_note->setReadOnly(viewing);
}

}  // namespace hal::app
