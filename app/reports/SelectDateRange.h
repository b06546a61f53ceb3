#pragma once
// The small windows a report opens first to ask for its range: "Select Date Range" (start and
// end dates) and "Select a Driver & Date Range" (a driver or all, start and end dates, and
// "All Dates").
#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace hal::app {

class DiaryData;

class SelectDateRange : public QDialog {
public:
    // `drivers`: the names the driver list offers; with `withDriver` off the window has no
    // driver row. `from`, `to` as the caller holds them (0: none yet).
    SelectDateRange(int from, int to, bool withDriver, const QStringList& drivers = {}, const QString& driver = {},
                    QWidget* parent = nullptr);

    int fromDate() const;
    int toDate() const;
    QString driver() const;

    QDateEdit* startEdit() const { return m_start; }
    QDateEdit* endEdit() const { return m_end; }
    QComboBox* driverBox() const { return m_driver; }
    QPushButton* button(const QString& objectName) const;

    // The first range the window proposes: the caller's dates, or the month up to `today`
    // (the end date's day in the month before, plus one).
    static std::pair<int, int> initialRange(int from, int to, int shownDay);

private:
    void startLeft();
    void pickDate(QDateEdit* edit, const QString& caption);

    QDateEdit* m_start;
    QDateEdit* m_end;
    QComboBox* m_driver = nullptr;
};

// Runs "Select Date Range" on `from` / `to`: true and both dates updated on OK; false (dates
// untouched) on Cancel.
bool selectDateRange(int& from, int& to, QWidget* parent = nullptr);
// Runs "Select a Driver & Date Range": the driver list holds every DRIVER in name order. OK
// updates all three and returns true.
bool selectDriverDateRange(DiaryData& data, int& from, int& to, QString& driver, QWidget* parent = nullptr);

}  // namespace hal::app
