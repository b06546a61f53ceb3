#pragma once
// "Absence Details": one absence of a driver, from one date to another (both included).
#include "ui/DataFormTable.h"
#include "ui/FormWindow.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace hal::app {

class DiaryData;

namespace detail {
// The form's table, made before the form window that keeps a reference to it.
struct AbsenceFormTable {
    explicit AbsenceFormTable(ui::DataFormTable table) : m_absenceTable(std::move(table)) {}
    ui::DataFormTable m_absenceTable;
};
}  // namespace detail

class UpdateABSENCE : private detail::AbsenceFormTable, public ui::FormWindow {
public:
    static const QStringList& reasons();

    // The absence to change, view or delete is in ABSENCE's buffer; a new one starts on the
    // main window's date.
    explicit UpdateABSENCE(DiaryData& data, QWidget* parent = nullptr);
    ~UpdateABSENCE() override;
    // Runs the request in the global request and leaves the response there.
    static ui::Response call(DiaryData& data, QWidget* parent);

    QComboBox* driverList() const { return m_driver; }
    QPushButton* driverButton() const { return m_driverButton; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    QPushButton* fromCalendar() const { return m_fromCalendar; }
    QPushButton* toCalendar() const { return m_toCalendar; }
    QComboBox* reasonList() const { return m_reason; }
    QLineEdit* commentBox() const { return m_comment; }

    void recordToScreen() override;
    void screenToRecord() override;

protected:
    void recordReady() override;

private:
    // People who may be given an absence: everyone but the crew-only, the hidden included.
    void fillDrivers();
    void chooseDate(QDateEdit* box);
    // Adds or amends the person in the list through their form.
    void editDriver();
    // An absence never ends before it starts.
    void pullUpEndDate();

    DiaryData& m_data;
    QComboBox* m_driver = nullptr;
    QPushButton* m_driverButton = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_fromCalendar = nullptr;
    QPushButton* m_toCalendar = nullptr;
    QComboBox* m_reason = nullptr;
    QLineEdit* m_comment = nullptr;
    bool m_pulling = false;
};

}  // namespace hal::app
