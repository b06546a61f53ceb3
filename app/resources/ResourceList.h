#pragma once
// The list windows over the fleet and the staff: one order, the "Show Hidden (grey)" box that
// lets hidden records back in (greyed), alternating rows, and the list rights of the window.
#include "ui/ListWindow.h"
#include "ui/ViewListSource.h"

#include <QString>
#include <QStringList>
#include <vector>

class QCheckBox;

namespace hal::store {
struct TableDef;
}

namespace hal::app {

class DiaryData;

// What makes the window a truck list, a staff list or the crew picker.
struct ResourceListLayout {
    QString procedure;
    QString title;
    const store::TableDef* def = nullptr;
    int key = 0;
    QString tab;
    QString filter;          // may name LOC:IncludeArchived, the "Show Hidden (grey)" box
    int archivedField = -1;  // -1: no box, hidden rows never shown
    QStringList headers;
    std::vector<int> fields;
    int crewField = -1;      // a column of this field shows a mark for 1 instead of the number
    QString rightsItem;      // empty: no rights asked
    // The job-day key whose first component is this list's name (-1: rows get no tip of the
    // bookings ahead).
    int bookingKey = -1;
};

namespace detail {
// The list's source, made before the list window that keeps a reference to it.
struct ResourceListSource {
    explicit ResourceListSource(data::FILEMANAGER& file) : m_listSource(file) {}
    ui::ViewListSource m_listSource;
};
}  // namespace detail

class ResourceList : private detail::ResourceListSource, public ui::ListWindow {
public:
    static constexpr int kHiddenColour = 8421504;  // grey text of a hidden row
    static QString crewMark();

    ResourceList(DiaryData& data, const ResourceListLayout& layout, QWidget* parent = nullptr);
    ~ResourceList() override;

    QCheckBox* showHiddenBox() const { return m_showHidden; }
    data::FILEMANAGER& file() { return m_listSource.file(); }
    // Reads the list again from the top (after the box changed).
    void reread();
    // The tip of a row: the next bookings from `today` under `name`, as "date  customer"
    // lines (at most `count`), or a line saying there are none.
    QString nextBookings(const QString& name, int today, int count = 3);

private:
    DiaryData& m_data;
    const ResourceListLayout& m_layout;
    QCheckBox* m_showHidden = nullptr;
    int m_includeArchived = 0;  // LOC:IncludeArchived
};

}  // namespace hal::app
