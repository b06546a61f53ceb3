#pragma once
// "ACTIVITY Details": one workstation's last login and logout, for looking at only. The records
// are written by the main window's opening and closing alone, so the form refuses to add or
// amend one; a delete request removes a stale entry after "Confirm Delete".
#include "ui/DataFormTable.h"
#include "ui/FormWindow.h"

class QLineEdit;
class QTabWidget;

namespace hal::app {

class DiaryData;

namespace detail {
// The form's table, made before the form window that keeps a reference to it.
struct ActivityFormTable {
    explicit ActivityFormTable(ui::DataFormTable table) : m_activityTable(std::move(table)) {}
    ui::DataFormTable m_activityTable;
};
}  // namespace detail

class UpdateACTIVITY : private detail::ActivityFormTable, public ui::FormWindow {
public:
    // ACTIVITY must be open on this thread; the request comes from the global request.
    explicit UpdateACTIVITY(DiaryData& data, QWidget* parent = nullptr);

    // Runs the request in the global request: insert and change are refused with "Invalid
    // Request" without opening anything; delete and view go through the form.
    static ui::Response call(DiaryData& data, QWidget* parent);

    QTabWidget* tabs() const { return m_tabs; }
    // The entry showing a field of ACTIVITY (ACT:UserGUID ... ACT:LogoutTime).
    QLineEdit* entry(int field) const;

    void recordToScreen() override;

private:
    QTabWidget* m_tabs;
    std::vector<QLineEdit*> m_entries;  // by field of ACTIVITY
};

}  // namespace hal::app
