#pragma once
// "Export Calendar": the window that asks for a date range and whose job-days (all jobs, one
// driver or one truck) go into an iCalendar file, then writes it.
#include "calendar/CalendarFeed.h"

#include <QDialog>
#include <QTimeZone>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hal::store {
struct TableDef;
}

namespace hal::app {

class DiaryData;

class ExportCalendar : public QDialog {
public:
    // Settings in "hallorant.INI": the file name last written.
    static constexpr const char* kSection = "ExportCalendar";
    static constexpr const char* kFileNameKey = "FileName";
    static constexpr const char* kDefaultFileName = "Hallorant.ics";

    explicit ExportCalendar(DiaryData& data, QWidget* parent = nullptr);

    // Opens the window from the main window's menu.
    static void run(DiaryData& data, QWidget* parent);

    // The office's time zone the times are read in (the machine's own unless set).
    QTimeZone zone = QTimeZone::systemTimeZone();

    QLineEdit* fileNameEntry() const { return m_fileName; }
    QDateEdit* startEntry() const { return m_start; }
    QDateEdit* endEntry() const { return m_end; }
    QRadioButton* allJobsChoice() const { return m_all; }
    QRadioButton* driverChoice() const { return m_driver; }
    QRadioButton* truckChoice() const { return m_truck; }
    QComboBox* driverList() const { return m_drivers; }
    QComboBox* truckList() const { return m_trucks; }
    QPushButton* okButton() const { return m_ok; }

    // The range and the choice as they stand on screen.
    CalendarSelection selection() const;
    // OK: checks the entries, asks before replacing a file, writes it and says how many
    // job-days went in; the window closes once the file is written.
    void exportNow();
    // Monday to Sunday of this week or the next.
    void setWeek(int weeksAhead);

private:
    void chooseFile();
    void fillNames(QComboBox* box, const store::TableDef& def, int key, int nameField, int archivedField,
                   int crewOnlyField);

    DiaryData& m_data;
    QLineEdit* m_fileName;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QRadioButton* m_all;
    QRadioButton* m_driver;
    QRadioButton* m_truck;
    QComboBox* m_drivers;
    QComboBox* m_trucks;
    QPushButton* m_ok;
};

}  // namespace hal::app
