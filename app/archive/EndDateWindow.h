#pragma once
// The two bulk windows of the archive, "Bulk Archive" and "Delete Archive": one end date (the
// first day that stays), its calendar button, OK that asks before running the bulk process and
// then closes, and Cancel.
#include <QDialog>
#include <functional>

class QDateEdit;
class QPushButton;

namespace hal::app {

class DiaryData;

class EndDateWindow : public QDialog {
public:
    struct Layout {
        QString procedure;  // the window's name: placement, the scripted presenter
        QString caption;
        QString prompt;
        int years = 0;  // the end date starts this many years before today
        QString questionTitle;
        // The question's text for the end date shown in the long date picture.
        std::function<QString(const QString& date)> question;
    };

    // `process` runs the bulk process up to the end date once the question is answered Yes.
    EndDateWindow(const Layout& layout, std::function<void(int toDate)> process, QWidget* parent = nullptr);

    // LOC:ToDate: the end date, exclusive.
    int toDate() const;
    void setToDate(int day);
    QDateEdit* dateBox() const { return m_date; }
    QPushButton* calendarButton() const { return m_calendar; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // OK: asks, and on Yes runs the process and closes; No returns to the window.
    void accept() override;
    // Runs the window through the presenter; Accepted when the process ran.
    int run();

    // The date as the question shows it: "13 Dec 2021".
    static QString longDateText(int day);
    // The same month and day `years` years before `day`.
    static int yearsBefore(int day, int years);

private:
    const Layout& m_layout;
    std::function<void(int)> m_process;
    QDateEdit* m_date;
    QPushButton* m_calendar;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// "Bulk Archive": archives every job-day before the date chosen (five years ago by default).
// Returns the window's result: Accepted when the archive ran.
int bulkArchive(DiaryData& data, QWidget* parent);
// "Delete Archive": deletes every archived job-day dated before the date chosen (ten years ago
// by default).
int bulkDeleteArchive(DiaryData& data, QWidget* parent);

const EndDateWindow::Layout& bulkArchiveLayout();
const EndDateWindow::Layout& bulkDeleteLayout();

}  // namespace hal::app
