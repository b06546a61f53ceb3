#pragma once
// The archived job-day's details: a read-only form over ARCHIVE in six tabs. It shows a record
// (caption "View Details") or deletes one for the archived-jobs list, which has asked already;
// insert and change requests are refused with "Invalid Request".
#include "ui/DataFormTable.h"
#include "ui/FormWindow.h"

#include <QStringList>
#include <vector>

class QCheckBox;
class QTabWidget;
class QWidget;

namespace hal::app {

class DiaryData;

namespace detail {
// The form's table, made before the form window that keeps a reference to it.
struct ArchiveFormTable {
    explicit ArchiveFormTable(ui::DataFormTable table) : m_archiveTable(std::move(table)) {}
    ui::DataFormTable m_archiveTable;
};
}  // namespace detail

class UpdateARCHIVE : private detail::ArchiveFormTable, public ui::FormWindow {
public:
    // The record to view or delete is in ARCHIVE's buffer.
    UpdateARCHIVE(DiaryData& data, QWidget* parent = nullptr);

    // Runs the request in the global request and leaves the response there.
    static ui::Response call(DiaryData& data, QWidget* parent);

    QTabWidget* tabs() const { return m_tabs; }
    // The control showing `field` (nullptr when none does).
    QWidget* control(int field) const;

    void recordToScreen() override;
    void screenToRecord() override {}  // nothing on the form can be edited

private:
    enum class Shows { Text, Lines, Number, Date, Time, Flag };
    struct Shown {
        QWidget* control;
        int field;
        Shows shows;
    };
    QWidget* addTab(const QString& caption);
    void show(QWidget* tab, const QString& caption, int field, Shows shows);
    static QStringList tickCaptions(DiaryData& data);

    QTabWidget* m_tabs;
    std::vector<Shown> m_shown;
};

}  // namespace hal::app
