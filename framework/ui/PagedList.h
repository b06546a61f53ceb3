#pragma once
// The rows of a list window: only the visible page is held. Fetching, resetting around a
// record, scrolling by row, page, to the ends and by the thumb, and the step locator all read
// through the list's source by key and position.
#include "errors/Level.h"
#include "ui/CellColours.h"
#include "ui/ListSource.h"
#include "ui/Requests.h"
#include "ui/ThumbStep.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace hal::ui {

struct ListRow {
    qint64 position = 0;
    QStringList values;
    std::vector<CellColours> colours;
    QString toolTip;  // shown over every cell of the row; empty: none
    // A cell's own tip, by column, in place of the row's; empty entries fall back to it.
    QStringList cellTips;
};

enum class RecordVerdict { Accept, Skip, Stop };

// One sort order (one tab): key, range, filter, thumb step object.
struct SortOrder {
    QString caption;
    int key = 0;
    int fixedParts = 0;  // leading key components held to the buffer's values when chosen
    QString filter;
    std::shared_ptr<StepObject> thumb;  // none: the thumb pages up and down
};

class PagedList {
public:
    explicit PagedList(ListSource& source);

    ListSource& source() { return m_source; }
    const ListSource& source() const { return m_source; }

    // LASTITEMS, ALLOWUNFILLED, RETAINROW, QUICKSCAN
    int lastItems = 20;
    bool allowUnfilled = false;
    bool retainRow = true;
    bool quickScan = false;
    // False while the list sits on a hidden tab (and ACTIVEINVISIBLE is off).
    bool canFill = true;
    bool needRefresh = false;

    // The display fields (field indices of the source's table), and the hooks.
    std::vector<int> displayFields;
    // Sets the row's values and colours from the record buffer; the default shows the
    // display fields as text and shades every second row.
    std::function<void(ListRow& row, int rowNumber)> formatRow;
    std::function<RecordVerdict()> validateRecord;
    // Runs over the whole page after every change of its rows, for formats that depend on a
    // row's place on the page (shading by screen row) or that are costly enough to be made
    // for the rows on screen only.
    std::function<void(std::vector<ListRow>& rows)> formatPage;

    // Chooses the order (its range is taken from the buffer). False when its filter could not
    // be used: "View Open Error" has been shown and the list reads without filter and range.
    bool setOrder(const SortOrder& order);
    const SortOrder& order() const { return m_order; }

    const std::vector<ListRow>& rows() const { return m_rows; }
    int currentChoice() const { return m_choice; }  // 1-based; 0 when the page is empty
    // Highlights a row and loads its record into the buffer.
    void setChoice(int row);
    // Re-reads the highlighted record into the buffer by its position.
    int loadCurrent();

    // Reset (rebuild the page keeping the highlight on its screen row).
    void resetFromList();
    void resetFromBuffer();
    // Scrolling.
    void up();
    void down();
    void pageUp();
    void pageDown();
    void top();
    void bottom();
    void thumb(int position);
    // The thumb position that follows the highlighted record.
    int thumbPosition();
    // Step locator: true when the list moved.
    bool locate(QChar c);

    void removeRow(int row);
    // After a form called with `request` returned `response`, the record it worked on in the
    // buffer: a deleted row goes, a changed record that no longer passes the filter goes, a
    // changed or inserted record becomes the highlighted row; a cancel moves nothing.
    void resetAfterForm(Request request, Response response);

    // The result of the last fill: Benign, Notify at the end of the data, Fatal on a read error.
    Level lastFill() const { return m_lastFill; }
    // Rows read from the source since the counter was last cleared (for measurements).
    qint64 reads = 0;

private:
    Level fetch(int dir, int items, qint64 skipPosition = 0);
    void reset(bool fromBuffer);
    void addRow(int dir);
    void format(ListRow& row, int rowNumber);
    void reshade();
    QVariant freeValue();
    void clearAfterFree();

    ListSource& m_source;
    SortOrder m_order;
    std::vector<ListRow> m_rows;
    int m_choice = 0;
    Level m_lastFill = Level::Benign;
};

}  // namespace hal::ui
