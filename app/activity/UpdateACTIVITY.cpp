/*
 * Read-only details form for one ACTIVITY record. The constructor builds one General tab of six
 * read-only line edits, indexed by field number in m_entries. recordToScreen fills them with the
 * same text the list shows. The static call is the entry point: it refuses Insert and Change
 * before any window exists and runs the form for every other request.
 */
#include "activity/UpdateACTIVITY.h"

#include "activity/ActivityColumns.h"
#include "data/DiaryData.h"
#include "errors/StandardMessages.h"
#include "tables/Tables.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hal::app {

UpdateACTIVITY::UpdateACTIVITY(DiaryData& data, QWidget* parent)
    : detail::ActivityFormTable(ui::DataFormTable(data.access(activityTable()))), ui::FormWindow(
                                                                                      QStringLiteral("UpdateACTIVITY"),
                                                                                      m_activityTable, parent)
{
    setWindowTitle(QStringLiteral("ACTIVITY Details"));
    viewCaption = QStringLiteral("View Details");
    m_tabs = new QTabWidget(this);
    // Index 0 puts the tabs ahead of whatever the FormWindow layout already holds, and stretch 1
    // gives them the spare height.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_tabs, 1);
    auto* general = new QWidget(m_tabs);
    auto* form = new QFormLayout(general);
    // Sized to every field of the table so a field number indexes it directly. Fields without an
    // entry stay null.
    m_entries.assign(activityTable().fields.size(), nullptr);
    const std::pair<int, const char*> rows[] = {{ACT::UserGUID, "User GUID:"},     {ACT::UserName, "Username:"},
                                                {ACT::LoginDate, "Login Date:"},   {ACT::LoginTime, "Login Time:"},
                                                {ACT::LogoutDate, "Logout Date:"}, {ACT::LogoutTime, "Logout Time:"}};
    for (const auto& [field, caption] : rows) {
        auto* e = new QLineEdit(general);
        e->setObjectName(activityTable().fields[size_t(field)].name);
        e->setReadOnly(true);
        form->addRow(QString::fromLatin1(caption), e);
        m_entries[size_t(field)] = e;
    }
    // Wide enough for about forty average characters of the identity.
    m_entries[ACT::UserGUID]->setMinimumWidth(m_entries[ACT::UserGUID]->fontMetrics().averageCharWidth() * 40);
    m_tabs->addTab(general, QStringLiteral("General"));
    okButton()->setText(QStringLiteral("OK"));
    cancelButton()->setText(QStringLiteral("Cancel"));
}

QLineEdit* UpdateACTIVITY::entry(int field) const
{
    // Out-of-range field numbers give null instead of indexing past the vector.
    return field >= 0 && size_t(field) < m_entries.size() ? m_entries[size_t(field)] : nullptr;
}

void UpdateACTIVITY::recordToScreen()
{
    // The base runs first. The entries are not bound to fields, so they are then filled by hand
    // from the buffer.
    FormWindow::recordToScreen();
    const store::Record& r = m_activityTable.rec();
    m_entries[ACT::UserGUID]->setText(r.text(ACT::UserGUID).trimmed());
    m_entries[ACT::UserName]->setText(r.text(ACT::UserName).trimmed());
    m_entries[ACT::LoginDate]->setText(activityDateText(int(r.num(ACT::LoginDate))));
    m_entries[ACT::LoginTime]->setText(activityTimeText(int(r.num(ACT::LoginTime)), true));
    m_entries[ACT::LogoutDate]->setText(activityDateText(int(r.num(ACT::LogoutDate))));
    m_entries[ACT::LogoutTime]->setText(activityTimeText(int(r.num(ACT::LogoutTime)), false));
}

ui::Response UpdateACTIVITY::call(DiaryData& data, QWidget* parent)
{
    const ui::Request request = ui::globalRequest();
    if (request == ui::Request::Insert || request == ui::Request::Change) {
        // Resets the global request and primed flag so a refused request leaves nothing behind for
        // the next window. The response is set globally as well as returned.
        ui::globalRequest() = ui::Request::None;
        ui::globalBufferPrimed() = false;
        data.access(activityTable())
            .errors()
            .raise(request == ui::Request::Insert ? msg::NoInsertForm : msg::NoUpdateForm);
        ui::globalResponse() = ui::Response::Cancelled;
        return ui::Response::Cancelled;
    }
    UpdateACTIVITY form(data, parent);
    return form.run();
}

}  // namespace hal::app
