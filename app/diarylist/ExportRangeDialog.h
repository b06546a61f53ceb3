#pragma once
// "Select a Driver & Date Range" as the export asks it: the export file's name (with "..." for
// a save-file dialog), the first and last day, and five buttons that set common ranges.
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace hal::app {

class ExportRangeDialog : public QDialog {
public:
    // `from` and `to` as the caller has them (0: proposed from `today`, the day shown in the
    // main window); a blank `fileName` proposes the default export file.
    ExportRangeDialog(const QString& fileName, int from, int to, int today, QWidget* parent = nullptr);

    // Runs the dialog through the presenter; on OK copies the three values back and returns
    // true, on Cancel leaves them alone and returns false.
    static bool ask(QString& fileName, int& from, int& to, int today, QWidget* parent);

    QString fileName() const;
    int fromDate() const;
    int toDate() const;
    void setFromDate(int day);
    void setToDate(int day);

    QLineEdit* fileBox() const { return m_file; }
    QDateEdit* startBox() const { return m_start; }
    QDateEdit* endBox() const { return m_end; }
    QPushButton* button(const QString& objectName) const;

    // The full path of ".\Hallorant.CSV": the file in the current folder.
    static QString defaultFileName();

private:
    void browse();
    void startLeft();
    void pickDate(QDateEdit* box, const QString& title);

    int m_today;
    QLineEdit* m_file;
    QDateEdit* m_start;
    QDateEdit* m_end;
};

// A date given as year, month and day, where a month or day outside its range carries into
// the next or previous one: month 0 is December of the year before, day 32 of March is 1 April.
int carriedDate(int year, int month, int day);

}  // namespace hal::app
