#pragma once
// "Day Note Details": one DAYNOTE record as a plain form, for looking into the notes behind the
// main window's day note.
#include "ui/DataFormTable.h"
#include "ui/FormWindow.h"

class QDateEdit;
class QPlainTextEdit;
class QTabWidget;

namespace hal::app {

class DiaryData;

namespace detail {
// The form's table, made before the form window that keeps a reference to it.
struct DayNoteFormTable {
    explicit DayNoteFormTable(ui::DataFormTable table) : m_dayNoteTable(std::move(table)) {}
    ui::DataFormTable m_dayNoteTable;
};
}  // namespace detail

class UpdateDAYNOTE : private detail::DayNoteFormTable, public ui::FormWindow {
public:
    // The request comes from the global request; DAYNOTE must be open on this thread.
    explicit UpdateDAYNOTE(DiaryData& data, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    QDateEdit* dateEntry() const { return m_date; }
    QPlainTextEdit* noteEntry() const { return m_note; }

    void recordToScreen() override;
    void screenToRecord() override;

protected:
    void recordReady() override;

private:
    QTabWidget* m_tabs;
    QDateEdit* m_date;
    QPlainTextEdit* m_note;
};

}  // namespace hal::app
