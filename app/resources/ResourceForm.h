#pragma once
// The form under the truck and the staff lists: a name (the key jobs refer to), the hide and
// crew tick boxes and a comment. A delete request first offers to hide the record instead;
// a rename carries into the linked jobs and absences through the table's relations.
#include "ui/DataFormTable.h"
#include "ui/FormWindow.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace hal::store {
struct TableDef;
}

namespace hal::app {

class DiaryData;

// What makes the form a truck form or a staff form.
struct ResourceFormLayout {
    QString procedure;
    QString title;
    const store::TableDef* def = nullptr;
    int nameField = 0;
    QString nameCaption;
    int archivedField = 0;
    QString archivedCaption;
    int crewField = -1;  // -1: no crew-only box
    QString crewCaption;
    int commentField = 0;
    QString removeTitle;
    QString removeText;
    int nameKey = 0;  // the unique key on the name
};

// Opens the form from a drop list: amends the record `current` names, or adds one (with that
// name filled in) when it names none. Returns the name stored, or an empty text when nothing
// was stored.
QString addOrAmend(DiaryData& data, const ResourceFormLayout& layout, const QString& current, QWidget* parent);

namespace detail {
// The form's table, made before the form window that keeps a reference to it.
struct ResourceFormTable {
    explicit ResourceFormTable(ui::DataFormTable table) : m_formTable(std::move(table)) {}
    ui::DataFormTable m_formTable;
};
}  // namespace detail

class ResourceForm : private detail::ResourceFormTable, public ui::FormWindow {
public:
    // The record to change, view or delete is in the table's buffer.
    ResourceForm(DiaryData& data, const ResourceFormLayout& layout, QWidget* parent = nullptr);
    ~ResourceForm() override;

    // Runs the request in the global request and leaves the response there. A delete asks
    // first: "Archive" hides the record and completes without deleting, "Delete" goes on with
    // the ordinary delete under the relation rules.
    static ui::Response call(DiaryData& data, const ResourceFormLayout& layout, QWidget* parent);

    QLineEdit* nameBox() const { return m_name; }
    QCheckBox* archivedBox() const { return m_archived; }
    QCheckBox* crewBox() const { return m_crew; }
    QPlainTextEdit* commentBox() const { return m_comment; }

protected:
    void recordReady() override;

private:
    DiaryData& m_data;
    const store::TableDef& m_def;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_archived = nullptr;
    QCheckBox* m_crew = nullptr;
    QPlainTextEdit* m_comment = nullptr;
};

}  // namespace hal::app
