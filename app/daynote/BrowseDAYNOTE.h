#pragma once
// "Day Notes": every DAYNOTE record in date order, a plain list over the table behind the main
// window's day note.
#include "ui/ListWindow.h"
#include "ui/ViewListSource.h"

namespace hal::app {

class DiaryData;

namespace detail {
// The list's source, made before the list window that keeps a reference to it.
struct DayNoteListSource {
    explicit DayNoteListSource(data::FILEMANAGER& file) : m_source(file) {}
    ui::ViewListSource m_source;
};
}  // namespace detail

class BrowseDAYNOTE : private detail::DayNoteListSource, public ui::ListWindow {
public:
    explicit BrowseDAYNOTE(DiaryData& data, QWidget* parent = nullptr);
    ~BrowseDAYNOTE() override;

    // Opens the list for maintenance.
    static void browse(DiaryData& data, QWidget* parent);

private:
    data::FILEMANAGER& m_file;
};

}  // namespace hal::app
