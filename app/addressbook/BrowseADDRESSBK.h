#pragma once
// "Address Book": the saved addresses in the user's order, with the four moves, and the
// picker the job form opens in select mode.
#include "addressbook/AddressOrder.h"
#include "ui/ListWindow.h"
#include "ui/ViewListSource.h"

#include <memory>

class QPushButton;

namespace hal::app {

class DiaryData;

namespace detail {
// The list's source, made before the list window that keeps a reference to it.
struct AddressListSource {
    explicit AddressListSource(data::FILEMANAGER& file) : m_source(file) {}
    ui::ViewListSource m_source;
};
}  // namespace detail

class BrowseADDRESSBK : private detail::AddressListSource, public ui::ListWindow {
public:
    // The request comes from the global request (select: the job form's "..." buttons).
    explicit BrowseADDRESSBK(DiaryData& data, QWidget* parent = nullptr);
    ~BrowseADDRESSBK() override;

    // Opens the list to pick an address: the chosen ADR:Address, empty when none was chosen.
    static QString pickAddress(DiaryData& data, QWidget* parent);
    // Opens the list for maintenance.
    static void browse(DiaryData& data, QWidget* parent);

    QPushButton* moveButton(AddressOrder::Move move) const;
    // Moves the highlighted address, then re-reads the list with it highlighted.
    void moveHighlighted(AddressOrder::Move move);

private:
    ui::Response callAddressForm(ui::Request request);
    int highlightedSortOrder();
    void showRecord(qint64 id);

    DiaryData& m_data;
    data::FILEMANAGER& m_file;
    AddressOrder m_order;
    QPushButton* m_moves[4];
};

}  // namespace hal::app
