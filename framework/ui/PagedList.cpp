/*
 * Keeps one screen page of rows read from a ListSource and moves that page through the data. Each
 * row records the position it was read at, so scrolling restores the edge row and fetches onward
 * in the needed direction. Resetting rebuilds the page around the highlighted record or the
 * buffer's key values. fetch() does the sequential reads, applying validateRecord and adding rows
 * through addRow(), which drops rows from the far end once lastItems are held. setChoice() keeps
 * the highlight within 1..rows and recalls that row into the buffer. The thumb and the locator
 * write the key's free component into the buffer and refill from it.
 */
#include "ui/PagedList.h"

#include "errors/ErrorManager.h"
#include "errors/StandardMessages.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <limits>

namespace hal::ui {

namespace {
// Shows the busy cursor while a page is rebuilt.
class BusyCursor {
public:
    BusyCursor()
    {
        // Skipped when no QApplication exists.
        if (qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
};
}  // namespace

PagedList::PagedList(ListSource& source) : m_source(source) {}

bool PagedList::setOrder(const SortOrder& order)
{
    m_order = order;
    // When the filter fails to compile, View Open Error is raised and the source reads by the key
    // alone, without range or filter. m_order still holds the order as requested.
    if (m_source.setOrder(order.key, order.fixedParts, order.filter))
        return true;
    ErrorManager& em = errorManager();
    em.setError(0, QStringLiteral("Invalid filter: ") + order.filter);
    em.raiseWithFile(msg::ViewOpenError, m_source.def().name);
    m_source.setOrder(order.key, 0, QString());
    return false;
}

void PagedList::format(ListRow& row, int rowNumber)
{
    // The position is taken first, so it is set whether or not formatRow takes over.
    row.position = m_source.position();
    if (formatRow) {
        formatRow(row, rowNumber);
        return;
    }
    row.values.clear();
    for (int f : displayFields)
        row.values << m_source.rec().asText(f);
    row.colours.assign(displayFields.size(), CellColours{});
}

void PagedList::reshade()
{
    // Shading belongs to the screen row, so it follows every scroll.
    if (formatPage)
        formatPage(m_rows);
    // With a row formatter, the backgrounds are left to it and to formatPage.
    if (formatRow)
        return;
    for (size_t i = 0; i < m_rows.size(); ++i)
        for (CellColours& c : m_rows[i].colours)
            c.background = (i % 2 == 1) ? kAlternateRowColour : -1;
}

void PagedList::addRow(int dir)
{
    ListRow row;
    // A full page drops the row at the opposite end, so the page scrolls by one.
    if (int(m_rows.size()) >= lastItems) {
        if (dir > 0)
            m_rows.erase(m_rows.begin());
        else
            m_rows.pop_back();
    }
    // The row number is the row's screen row once added: with lastItems 10 and a full page, a
    // forward row is number 10, a backward one number 1.
    format(row, dir > 0 ? int(m_rows.size()) + 1 : 1);
    if (dir > 0)
        m_rows.push_back(std::move(row));
    else
        m_rows.insert(m_rows.begin(), std::move(row));
}

Level PagedList::fetch(int dir, int items, qint64 skipPosition)
{
    m_source.setQuickScan(quickScan);
    bool first = true;
    while (items > 0) {
        const int rc = dir > 0 ? m_source.next() : m_source.previous();
        ++reads;
        // End of data returns Notify and keeps the rows already added.
        if (rc == store::NoRecord)
            return m_lastFill = Level::Notify;
        if (rc != store::Ok) {
            errorManager().saveStoreError(rc, m_source.errorText());
            errorManager().raiseWithFile(msg::RetrievalError, m_source.def().name);
            return m_lastFill = Level::Fatal;
        }
        // Only the first record read can be skipped, and only when its position equals
        // skipPosition; a skipPosition of 0 turns this off.
        if (first && skipPosition && m_source.position() == skipPosition) {
            first = false;
            continue;
        }
        first = false;
        if (validateRecord) {
            const RecordVerdict v = validateRecord();
            // Skipped records do not count toward items; Stop ends the fetch as end of data does.
            if (v == RecordVerdict::Skip)
                continue;
            if (v == RecordVerdict::Stop)
                return m_lastFill = Level::Notify;
        }
        addRow(dir);
        --items;
    }
    return m_lastFill = Level::Benign;
}

int PagedList::loadCurrent()
{
    // m_choice is 1-based, and 0 means no row, which gives NoRecord.
    if (m_choice < 1 || m_choice > int(m_rows.size()))
        return store::NoRecord;
    return m_source.restore(m_rows[m_choice - 1].position);
}

void PagedList::setChoice(int row)
{
    // An empty page resets the buffer to the range values, so an insert or the locator starts
    // inside the range.
    if (m_rows.empty()) {
        m_choice = 0;
        m_source.clearBuffer();
        return;
    }
    // Rows outside the page are clamped; for example, pageUp() passing m_choice - lastItems below
    // 1 lands on row 1.
    m_choice = std::clamp(row, 1, int(m_rows.size()));
    // The row was read moments ago for the page; an action on it reads it afresh (loadCurrent).
    m_source.recall(m_rows[m_choice - 1].position);
}

void PagedList::reset(bool fromBuffer)
{
    BusyCursor busy;
    // While filling is not allowed, the reset is only remembered through needRefresh.
    if (!canFill) {
        needRefresh = true;
        return;
    }
    needRefresh = false;
    int row = std::max(m_choice, 1);
    qint64 start = 0;
    if (!fromBuffer && !m_rows.empty())
        start = m_rows[std::min<size_t>(row, m_rows.size()) - 1].position;
    if (retainRow && row > lastItems)
        row = lastItems;
    // The remembered record cannot land below the page: with lastItems 10, row 12 becomes 10.
    row = std::min(row, lastItems);
    m_rows.clear();

    // Forward from the remembered record, inclusive.
    int forwardWanted = lastItems - (row - 1);
    int forwardGot = 0;
    bool atRecord = false;
    if (fromBuffer) {
        m_source.fromBuffer();
    } else if (start && m_source.restore(start) == store::Ok && m_source.passes()) {
        atRecord = true;
    } else {
        m_source.toEdge(1);
    }
    if (atRecord) {
        // restore() has already put the record in the buffer, so it is added without another read.
        addRow(1);
        ++forwardGot;
    }
    const size_t before = m_rows.size();
    fetch(1, forwardWanted - forwardGot);
    forwardGot += int(m_rows.size() - before);

    // Backward above it, back-filling a short page unless allowed to stay short.
    int backward = row - 1;
    // A short forward read, such as 4 rows of 7, asks for 3 more above, so the page stays full
    // unless allowUnfilled is set.
    if (forwardGot < forwardWanted && !allowUnfilled)
        backward += forwardWanted - forwardGot;
    int backwardGot = 0;
    if (backward > 0) {
        // Reading backward starts above the first row on the page, or from the bottom edge when
        // nothing was read forward.
        if (!m_rows.empty())
            m_source.restore(m_rows.front().position);
        else
            m_source.toEdge(-1);
        const size_t had = m_rows.size();
        fetch(-1, backward);
        backwardGot = int(m_rows.size() - had);
    }
    while (int(m_rows.size()) > lastItems)
        m_rows.pop_back();
    reshade();
    // The highlight stays on the remembered record where the page allows.
    const int choice = forwardGot > 0 ? backwardGot + 1 : int(m_rows.size());
    setChoice(choice);
}

void PagedList::resetFromList() { reset(false); }
void PagedList::resetFromBuffer() { reset(true); }

void PagedList::up()
{
    if (m_choice > 1) {
        setChoice(m_choice - 1);
        return;
    }
    if (m_rows.empty())
        return;
    m_source.restore(m_rows.front().position);
    // Shading is redone only when a record was added and the rows moved.
    if (fetch(-1, 1) == Level::Benign)
        reshade();
    setChoice(1);
}

void PagedList::down()
{
    if (m_choice < int(m_rows.size())) {
        setChoice(m_choice + 1);
        return;
    }
    if (m_rows.empty())
        return;
    m_source.restore(m_rows.back().position);
    if (fetch(1, 1) == Level::Benign)
        reshade();
    setChoice(int(m_rows.size()));
}

void PagedList::pageUp()
{
    if (m_rows.empty())
        return;
    m_source.restore(m_rows.front().position);
    fetch(-1, lastItems);
    reshade();
    // The highlight moves up a page, clamped to row 1.
    setChoice(m_choice - lastItems);
}

void PagedList::pageDown()
{
    if (m_rows.empty())
        return;
    // Paging on from where the last fetch stopped needs no re-read of that record: it would
    // cost a second query for every page.
    if (m_source.position() != m_rows.back().position)
        m_source.restore(m_rows.back().position);
    fetch(1, lastItems);
    reshade();
    // The highlight moves down a page, clamped to the last row when the data ends sooner.
    setChoice(m_choice + lastItems);
}

void PagedList::top()
{
    m_rows.clear();
    m_source.toEdge(1);
    fetch(1, lastItems);
    reshade();
    setChoice(1);
}

void PagedList::bottom()
{
    m_rows.clear();
    m_source.toEdge(-1);
    fetch(-1, lastItems);
    reshade();
    // Backward reads prepend, so the last record ends at the bottom of the page, highlighted.
    setChoice(int(m_rows.size()));
}

void PagedList::clearAfterFree()
{
    // A jump lands on the first record with the new value, whatever the later components.
    const int k = m_source.key();
    if (k < 0)
        return;
    const auto& parts = m_source.def().keys[k].parts;
    // Components after the free one get their lowest value in key order: empty text, or the
    // minimum number, or the maximum for a descending component.
    for (size_t i = size_t(m_source.fixedParts()) + 1; i < parts.size(); ++i) {
        const int f = parts[i].field;
        if (m_source.def().fields[f].isText())
            m_source.rec().setText(f, QString());
        else
            m_source.rec().setNum(f, parts[i].descending ? std::numeric_limits<qint32>::max() : std::numeric_limits<qint32>::min());
    }
}

QVariant PagedList::freeValue()
{
    const int f = m_source.freeField();
    if (f < 0)
        return {};
    if (m_source.def().fields[f].isText())
        return m_source.rec().text(f);
    return m_source.rec().num(f);
}

void PagedList::thumb(int position)
{
    // At or beyond either end of the thumb's scale, the list goes straight to the top or the
    // bottom.
    if (position <= 1) {
        top();
        return;
    }
    if (position >= 100) {
        bottom();
        return;
    }
    const int f = m_source.freeField();
    // With a thumb map for this order and a free component, the position becomes a key value and
    // the list refills from it; for example, position 50 writes valueAt(50) into the free field.
    if (m_order.thumb && f >= 0) {
        const QVariant value = m_order.thumb->valueAt(position);
        if (m_source.def().fields[f].isText())
            m_source.rec().setText(f, value.toString());
        else
            m_source.rec().setNum(f, value.toLongLong());
        clearAfterFree();
        resetFromBuffer();
        return;
    }
    // Without a thumb map, dropping the thumb only pages toward the half it landed in.
    if (position < 50)
        pageUp();
    else
        pageDown();
}

int PagedList::thumbPosition()
{
    // Returns 0 when there is nothing to place: no rows, no thumb map or no free component.
    if (m_rows.empty() || !m_order.thumb || m_source.freeField() < 0)
        return 0;
    // The buffer holds the highlighted record after setChoice(), so this places that record.
    return m_order.thumb->position(freeValue());
}

bool PagedList::locate(QChar c)
{
    const int f = m_source.freeField();
    if (f < 0 || !c.isPrint())
        return false;
    const bool caseSensitive = m_source.key() >= 0 && m_source.def().keys[m_source.key()].caseSensitive;
    const store::FieldDef& field = m_source.def().fields[f];
    if (field.isText()) {
        const QString current = m_source.rec().text(f);
        // Typing the letter the free text already starts with does nothing, so repeating a key
        // does not jump back.
        if (!current.isEmpty() && QString(current[0]).compare(QString(c), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
            return false;
        // A case-insensitive key is searched with the upper-case letter.
        m_source.rec().setText(f, caseSensitive ? QString(c) : QString(c).toUpper());
    } else {
        const QString current = m_source.rec().asText(f);
        if (current.startsWith(c))
            return false;
        // A digit followed by the filler: the lowest value that starts with it.
        m_source.rec().setNum(f, c.isDigit() ? c.digitValue() : 0);
    }
    clearAfterFree();
    resetFromBuffer();
    return true;
}

void PagedList::removeRow(int row)
{
    // The row is 1-based; out-of-range rows are ignored.
    if (row < 1 || row > int(m_rows.size()))
        return;
    m_rows.erase(m_rows.begin() + (row - 1));
}

}  // namespace hal::ui

namespace hal::ui {

void PagedList::resetAfterForm(Request request, Response response)
{
    // Unless the form completed, the page is refreshed around the highlighted row.
    if (response != Response::Completed) {
        resetFromList();
        return;
    }
    switch (request) {
    case Request::Delete:
        // The deleted row is dropped first, so the refill remembers the row that now takes its
        // place, or the new last row.
        removeRow(m_choice);
        resetFromList();
        break;
    case Request::Change:
        // A changed record that no longer passes range and filter is dropped like a deletion;
        // otherwise the list refills from its key values in the buffer.
        if (!m_source.passes()) {
            removeRow(m_choice);
            resetFromList();
        } else {
            resetFromBuffer();
        }
        break;
    case Request::Insert:
        // An inserted record is positioned from the key values in the buffer after the form.
        resetFromBuffer();
        break;
    default:
        resetFromList();
        break;
    }
}

}  // namespace hal::ui
