#pragma once
// The user's order of the address book (ADR:SortOrder): moves of one address up, down, to the
// top or to the bottom, each in one transaction on ADDRESSBK. The moved address is first parked
// above the largest sort order, so the numbers stay distinct at every write and every number a
// move vacates is given out again at once: the order never gains a gap.
#include <QString>

namespace hal::data {
class FILEMANAGER;
}

namespace hal::app {

class AddressOrder {
public:
    enum class Move { Up, Top, Down, Bottom };
    enum class Outcome {
        Moved,
        Unchanged,    // no neighbour that way: committed without a change
        NotBegun,     // the transaction could not begin within the time-out (reported)
        Failed,       // a store failed: rolled back (reported)
    };

    // `addresses` must be open on this thread. Its buffer and reading order are used.
    explicit AddressOrder(data::FILEMANAGER& addresses) : m_file(addresses) {}

    // Moves the address with sort order `sortOrder`.
    Outcome move(int sortOrder, Move move);
    // A new address (sort order `sortOrder`) goes directly below the one that had sort order
    // `below` when New was pressed: moved up past every address after `below`.
    Outcome placeBelow(int sortOrder, int below);

    // Seconds a move waits for its transaction.
    int beginTimeout = 1;

private:
    Outcome run(int s0, Move move, bool stopAtBelow, int below);
    void reportSwapError(const QString& storeText, int s0, const QString& section);

    data::FILEMANAGER& m_file;
};

}  // namespace hal::app
