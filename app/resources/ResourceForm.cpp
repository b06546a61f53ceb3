/*
 * The record form shared by trucks and staff, and its two entry points. ResourceForm::call
 * intercepts a delete request and may archive the record without ever opening the form. Otherwise
 * it builds the form, whose constructor opens the table and creates and binds the name, crew,
 * archived and comment controls described by the layout. addOrAmend, used from drop lists, looks
 * the name up through the unique key, sets the global request to Change or Insert, and then goes
 * through ResourceForm::call.
 */
#include "resources/ResourceForm.h"

#include "data/DiaryData.h"
#include "resources/RemoveQuestion.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hal::app {

ResourceForm::ResourceForm(DiaryData& data, const ResourceFormLayout& layout, QWidget* parent)
    : detail::ResourceFormTable(ui::DataFormTable(data.relate(*layout.def))),
      ui::FormWindow(layout.procedure, m_formTable, parent),
      m_data(data),
      m_def(*layout.def)
{
    // The table is opened here and closed in the destructor, so it stays open for exactly the
    // form's life.
    m_data.access(m_def).open();
    setWindowTitle(layout.title);
    const auto& fields = m_def.fields;
    // Each control is named after its field's name in upper case.
    auto named = [](QWidget* w, int field, const store::TableDef& def) {
        w->setObjectName(def.fields[size_t(field)].name.toUpper());
        return w;
    };
    m_name = static_cast<QLineEdit*>(named(new QLineEdit(this), layout.nameField, m_def));
    // The box accepts no more characters than the field's width.
    m_name->setMaxLength(fields[size_t(layout.nameField)].width);
    this->fields()->addRow(layout.nameCaption, m_name);
    bindField(m_name, layout.nameField);
    // The crew box is created only when the layout names a crew field; otherwise m_crew stays
    // null.
    if (layout.crewField >= 0) {
        m_crew = static_cast<QCheckBox*>(named(new QCheckBox(layout.crewCaption, this), layout.crewField, m_def));
        this->fields()->addRow(m_crew);
        bindField(m_crew, layout.crewField);
    }
    m_archived = static_cast<QCheckBox*>(named(new QCheckBox(layout.archivedCaption, this), layout.archivedField, m_def));
    this->fields()->addRow(m_archived);
    bindField(m_archived, layout.archivedField);
    m_comment = static_cast<QPlainTextEdit*>(named(new QPlainTextEdit(this), layout.commentField, m_def));
    this->fields()->addRow(QStringLiteral("Comment:"), m_comment);
    bindField(m_comment, layout.commentField);
    okButton()->setText(QStringLiteral("OK"));
    cancelButton()->setText(QStringLiteral("Cancel"));
}

ResourceForm::~ResourceForm() { m_data.access(m_def).close(); }

void ResourceForm::recordReady()
{
    // The name is the key jobs are linked by: viewing must not offer to change it.
    m_name->setReadOnly(request() == ui::Request::View);
}

ui::Response ResourceForm::call(DiaryData& data, const ResourceFormLayout& layout, QWidget* parent)
{
    // Only a delete request is intercepted; every other request goes straight to the form.
    if (ui::globalRequest() == ui::Request::Delete) {
        const RemoveQuestion::Answer answer = askRemove(layout.procedure + QStringLiteral("Remove"), layout.removeTitle,
                                                        layout.removeText, parent);
        // Archive and Closed both clear the global request and return without opening the form,
        // and Closed returns Cancelled.
        if (answer != RemoveQuestion::Delete) {
            ui::globalRequest() = ui::Request::None;
            ui::Response response = ui::Response::Cancelled;
            if (answer == RemoveQuestion::Archive) {
                // Hiding changes no name, so nothing linked has to follow.
                data::FILEMANAGER& file = data.access(*layout.def);
                // The record to hide is the one already in the buffer. If the table fails to open
                // or the update fails, the response stays Cancelled.
                if (file.open() == Level::Benign) {
                    file.rec().setNum(layout.archivedField, 1);
                    if (file.update() == Level::Benign)
                        response = ui::Response::Completed;
                    file.close();
                }
            }
            // The response is also left in the global response, where the form itself would leave
            // it.
            ui::globalResponse() = response;
            return response;
        }
    }
    ResourceForm form(data, layout, parent);
    return form.run();
}

QString addOrAmend(DiaryData& data, const ResourceFormLayout& layout, const QString& current, QWidget* parent)
{
    data::FILEMANAGER& file = data.access(*layout.def);
    if (file.open() != Level::Benign)
        return {};
    // Surrounding spaces are dropped before the lookup, so " Smith " is looked up as "Smith".
    const QString name = current.trimmed();
    file.rec().clear();
    file.rec().setText(layout.nameField, name);
    // An empty name skips the lookup entirely and always leads to Insert.
    const bool exists = !name.isEmpty() && file.fetch(layout.nameKey) == Level::Benign;
    if (!exists) {
        // The buffer is cleared and the name written again, so a new record starts with only that
        // name.
        file.rec().clear();
        file.rec().setText(layout.nameField, name);
        // The primed flag is set only for an insert and is cleared after the call whatever the
        // response.
        ui::globalBufferPrimed() = true;
    }
    ui::globalRequest() = exists ? ui::Request::Change : ui::Request::Insert;
    const ui::Response response = ResourceForm::call(data, layout, parent);
    ui::globalBufferPrimed() = false;
    // A name comes back only when the form completed. It is read from the buffer afterwards, so a
    // rename returns the new name.
    const QString stored = response == ui::Response::Completed ? file.rec().text(layout.nameField).trimmed() : QString();
    file.close();
    return stored;
}

}  // namespace hal::app
