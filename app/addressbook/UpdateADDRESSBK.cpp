/*
 * Details form for one address: two bound entries for the title and the address text, locked when
 * viewing. A beforeWrite hook gives an unset sort order a value before the record is stored.
 */
#include "addressbook/UpdateADDRESSBK.h"

#include "data/DiaryData.h"
#include "tables/Tables.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hal::app {

UpdateADDRESSBK::UpdateADDRESSBK(DiaryData& data, QWidget* parent)
    : detail::AddressFormTable(ui::DataFormTable(data.access(addressBookTable()))),
      ui::FormWindow(QStringLiteral("UpdateADDRESSBK"), m_addressTable, parent)
{
    setWindowTitle(QStringLiteral("Address Book Details"));
    insertCaption = QStringLiteral("Create New Record");
    changeCaption = QStringLiteral("Change Record");
    viewCaption = QStringLiteral("View Details");
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("ADR:Title"));
    m_title->setMaxLength(20);
    m_address = new QPlainTextEdit(this);
    m_address->setObjectName(QStringLiteral("ADR:Address"));
    fields()->addRow(QStringLiteral("Title:"), m_title);
    fields()->addRow(QStringLiteral("Address:"), m_address);
    bindField(m_title, ADR::Title);
    bindField(m_address, ADR::Address);
    okButton()->setText(QStringLiteral("&OK"));
    okButton()->setToolTip(QStringLiteral("Accept data and close the window"));
    cancelButton()->setText(QStringLiteral("&Cancel"));
    cancelButton()->setToolTip(QStringLiteral("Cancel operation"));
}

void UpdateADDRESSBK::recordReady()
{
    // Insert and Change leave both entries editable; only View locks them.
    const bool viewing = request() == ui::Request::View;
    m_title->setReadOnly(viewing);
    m_address->setReadOnly(viewing);
}

bool UpdateADDRESSBK::beforeWrite()
{
    store::Record& r = m_addressTable.rec();
    // A zero or negative sort order becomes the record's own ID. For example, a record with ID 17
    // and sort order -1 is stored with sort order 17.
    if (r.num(ADR::SortOrder) <= 0)
        r.setNum(ADR::SortOrder, r.num(ADR::AddressBkID));
    // Returning true lets the write go ahead in every case.
    return true;
}

}  // namespace hal::app
