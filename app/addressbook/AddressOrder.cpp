#include "addressbook/AddressOrder.h"

#include "data/FILEMANAGER.h"
#include "errors/ErrorManager.h"
#include "errors/Presenter.h"
#include "errors/StandardMessages.h"
#include "tables/Tables.h"


namespace hal::app {

namespace {

using store::Ok;
using store::Table;

// The address nearest to `from` on the side of `up` (sort orders are whole numbers, so the
// one above S is the last at or before S - 1). False when there is none.
bool neighbour(Table& t, int from, bool up)
{
    t.rec().clear();
    t.rec().setNum(ADR::SortOrder, up ? from - 1 : from + 1);
    if (t.setOrderFrom(ADR::BySortOrder) != Ok)
        return false;
    return (up ? t.previous() : t.next()) == Ok;
}

bool fetchBySortOrder(Table& t, int sortOrder)
{
    t.rec().clear();
    t.rec().setNum(ADR::SortOrder, sortOrder);
    return t.fetch(ADR::BySortOrder) == Ok;
}

}  // namespace

AddressOrder::Outcome AddressOrder::move(int sortOrder, Move how) { return run(sortOrder, how, false, 0); }

AddressOrder::Outcome AddressOrder::placeBelow(int sortOrder, int below)
{
    if (sortOrder == below + 1)
        return Outcome::Unchanged;
    return run(sortOrder, Move::Top, true, below);
}

AddressOrder::Outcome AddressOrder::run(int s0, Move how, bool stopAtBelow, int below)
{
    Table& t = m_file.table();
    if (const int rc = Table::begin({&t}, beginTimeout); rc != Ok) {
        ErrorManager& errors = m_file.errors();
        errors.setFile(m_file.name());
        errors.setError(rc, Table::lastTransactionError());
        errors.raise(msg::TransactionError);
        return Outcome::NotBegun;
    }
    const bool up = how == Move::Up || how == Move::Top;
    const bool one = how == Move::Up || how == Move::Down;

    // Everything read and written below is undone together on a failure.
    auto fail = [&](const QString& section) {
        const QString text = t.errorText();
        Table::rollback();
        reportSwapError(text, s0, section);
        return Outcome::Failed;
    };

    if (!fetchBySortOrder(t, s0) || !neighbour(t, s0, up)) {
        Table::commit();
        return Outcome::Unchanged;
    }
    if (stopAtBelow && int(t.rec().num(ADR::SortOrder)) <= below) {
        Table::commit();
        return Outcome::Unchanged;
    }

    // Park the moved address above the largest sort order.
    if (t.setOrder(ADR::BySortOrder) != Ok || t.previous() != Ok)
        return fail(QStringLiteral("Put Swap Out"));
    const int parked = int(t.rec().num(ADR::SortOrder)) + 1;
    if (!fetchBySortOrder(t, s0))
        return fail(QStringLiteral("Put Swap Out"));
    t.rec().setNum(ADR::SortOrder, parked);
    if (t.put() != Ok)
        return fail(QStringLiteral("Put Swap Out"));

    // Shift the addresses between it and the chosen end into the number vacated last.
    int vacated = s0;
    int cursor = s0;
    while (neighbour(t, cursor, up)) {
        const int old = int(t.rec().num(ADR::SortOrder));
        if (old == parked || (stopAtBelow && old <= below))
            break;
        t.rec().setNum(ADR::SortOrder, vacated);
        if (t.put() != Ok)
            return fail(QStringLiteral("Put Swap Shift"));
        vacated = old;
        cursor = old;
        if (one)
            break;
    }

    // Place the parked address in the last vacated number.
    if (!fetchBySortOrder(t, parked))
        return fail(QStringLiteral("Put Swap In"));
    t.rec().setNum(ADR::SortOrder, vacated);
    if (t.put() != Ok)
        return fail(QStringLiteral("Put Swap In"));
    if (Table::commit() != Ok) {
        reportSwapError(Table::lastTransactionError(), s0, QStringLiteral("Commit"));
        return Outcome::Failed;
    }
    return Outcome::Moved;
}

void AddressOrder::reportSwapError(const QString& storeText, int s0, const QString& section)
{
    Message m;
    m.title = QStringLiteral("Error!");
    m.text = QStringLiteral("Record swap error: \n") + storeText + QStringLiteral("\rADDRESSBK, ADR:BySortOrder") +
             QStringLiteral("\rKey Field ADR:SortOrder = ") + QString::number(s0) + QStringLiteral("\rSection = ") +
             section + QStringLiteral("\r");
    m.icon = MessageIcon::Critical;
    presenter().message(m);
}

}  // namespace hal::app
