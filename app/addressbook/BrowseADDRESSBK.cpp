/*
 * Address book list with four move buttons. Each click reads the highlighted record's sort order
 * and lets AddressOrder renumber the addresses. It then re-fetches the same address by its ID and
 * rebuilds the page around it. Insert goes through callAddressForm, which remembers the
 * highlighted sort order and, once the form completes, places the new address below it.
 * pickAddress runs the same window in select mode.
 */
#include "addressbook/BrowseADDRESSBK.h"

#include "addressbook/UpdateADDRESSBK.h"
#include "data/DiaryData.h"
#include "tables/Tables.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTableView>

namespace hal::app {

using Move = AddressOrder::Move;

BrowseADDRESSBK::BrowseADDRESSBK(DiaryData& data, QWidget* parent)
    : detail::AddressListSource(data.access(addressBookTable())),
      ui::ListWindow(QStringLiteral("BrowseADDRESSBK"), m_source, parent),
      m_data(data),
      m_file(data.access(addressBookTable())),
      m_order(m_file)
{
    m_file.open();
    setWindowTitle(QStringLiteral("Address Book"));
    addSortOrder({QStringLiteral("By Sort Order"), ADR::BySortOrder, 0, {}, {}});
    setColumns({QStringLiteral("Title")}, {ADR::Title});
    button(ui::Request::View)->hide();
    callForm = [this](ui::Request request) { return callAddressForm(request); };

    auto* moves = new QHBoxLayout;
    const struct {
        Move move;
        const char* name;
        const char* tip;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {Move::Up, "?MOVEUP", "Move record up one", QStyle::SP_ArrowUp},
        {Move::Top, "?MOVEBEGIN", "Move record to the top", QStyle::SP_MediaSkipBackward},
        {Move::Down, "?MOVEDOWN", "Move record down one", QStyle::SP_ArrowDown},
        {Move::Bottom, "?MOVEEND", "Move record to the bottom", QStyle::SP_MediaSkipForward},
    };
    for (const auto& b : buttons) {
        auto* pb = new QPushButton(style()->standardIcon(b.icon), QString(), this);
        pb->setObjectName(QString::fromLatin1(b.name));
        pb->setToolTip(QString::fromLatin1(b.tip));
        // Each button captures its own Move by value, so all four share moveHighlighted.
        connect(pb, &QPushButton::clicked, this, [this, m = b.move] { moveHighlighted(m); });
        moves->addWidget(pb);
        // m_moves is indexed by the Move value, which moveButton relies on.
        m_moves[int(b.move)] = pb;
    }
    moves->addStretch();
    static_cast<QVBoxLayout*>(layout())->insertLayout(2, moves);
}

BrowseADDRESSBK::~BrowseADDRESSBK() { m_file.close(); }

QString BrowseADDRESSBK::pickAddress(DiaryData& data, QWidget* parent)
{
    ui::globalRequest() = ui::Request::Select;
    BrowseADDRESSBK window(data, parent);
    if (window.run() != ui::Response::Completed)
        return {};
    // After a completed select, the chosen record is still in the file's buffer.
    return data.access(addressBookTable()).rec().text(ADR::Address);
}

void BrowseADDRESSBK::browse(DiaryData& data, QWidget* parent)
{
    ui::globalRequest() = ui::Request::None;
    BrowseADDRESSBK window(data, parent);
    window.run();
}

QPushButton* BrowseADDRESSBK::moveButton(Move move) const { return m_moves[int(move)]; }

int BrowseADDRESSBK::highlightedSortOrder()
{
    ui::PagedList& l = list();
    // Zero means no highlighted row or a failed load; callers treat only positive results as sort
    // orders.
    if (l.currentChoice() == 0 || l.loadCurrent() != store::Ok)
        return 0;
    return int(m_file.rec().num(ADR::SortOrder));
}

void BrowseADDRESSBK::showRecord(qint64 id)
{
    m_file.rec().clear();
    m_file.rec().setNum(ADR::AddressBkID, id);
    // Fetching by ID refills the buffer after the renumbering, so the list resets to the address
    // at its new place.
    m_file.table().fetch(ADR::ByAddressBkID);
    list().resetFromBuffer();
    pane().showPage();
    view()->setFocus();
}

void BrowseADDRESSBK::moveHighlighted(Move move)
{
    if (list().currentChoice() == 0)
        return;
    const int s0 = highlightedSortOrder();
    // The ID is read right after the load, before AddressOrder reuses the buffer for its own reads
    // and writes.
    const qint64 id = m_file.rec().num(ADR::AddressBkID);
    m_order.move(s0, move);
    showRecord(id);
}

ui::Response BrowseADDRESSBK::callAddressForm(ui::Request request)
{
    // New remembers the highlighted address, below which the new one is to go.
    int below = 0;
    if (request == ui::Request::Insert && list().currentChoice() > 0) {
        // highlightedSortOrder loads the highlighted record into the buffer. The saved buffer is
        // put back so the form starts from what the list prepared for New.
        const store::Record cleared = m_file.rec();
        below = highlightedSortOrder();
        m_file.rec() = cleared;
    }
    UpdateADDRESSBK form(m_data, this);
    const ui::Response response = form.run();
    if (request == ui::Request::Insert && response == ui::Response::Completed && below > 0) {
        const qint64 id = m_file.rec().num(ADR::AddressBkID);
        // For example, with addresses at 1, 2 and 3 and the new one stored at 4, below = 1 moves
        // it up past 3 and 2. It ends at sort order 2, and the old 2 and 3 become 3 and 4.
        m_order.placeBelow(int(m_file.rec().num(ADR::SortOrder)), below);
        // The list then highlights the new address where it now stands.
        m_file.rec().clear();
        m_file.rec().setNum(ADR::AddressBkID, id);
        m_file.table().fetch(ADR::ByAddressBkID);
    }
    return response;
}

}  // namespace hal::app
