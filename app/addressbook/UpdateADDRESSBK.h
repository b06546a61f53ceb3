#pragma once
// "Address Book Details": the title and the lines of one address. A new address, primed with a
// passing negative sort order, is stored at the bottom of the user's order (its sort order
// becomes its own number); the list then moves it below the address that was highlighted.
#include "ui/DataFormTable.h"
#include "ui/FormWindow.h"

class QLineEdit;
class QPlainTextEdit;

namespace hal::app {

class DiaryData;

namespace detail {
// The form's table, made before the form window that keeps a reference to it.
struct AddressFormTable {
    explicit AddressFormTable(ui::DataFormTable table) : m_addressTable(std::move(table)) {}
    ui::DataFormTable m_addressTable;
};
}  // namespace detail

class UpdateADDRESSBK : private detail::AddressFormTable, public ui::FormWindow {
public:
    // The request comes from the global request; ADDRESSBK must be open on this thread.
    explicit UpdateADDRESSBK(DiaryData& data, QWidget* parent = nullptr);

    QLineEdit* titleEntry() const { return m_title; }
    QPlainTextEdit* addressEntry() const { return m_address; }

protected:
    void recordReady() override;
    bool beforeWrite() override;

private:
    QLineEdit* m_title;
    QPlainTextEdit* m_address;
};

}  // namespace hal::app
