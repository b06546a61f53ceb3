#pragma once
// "Browse the ACTIVITY file": one row per workstation with its last login and logout, in three
// orders, for seeing who last used which machine and clearing out stale entries. A workstation
// still logged in (or one that ended without closing the main window) stands out.
#include "ui/ListWindow.h"
#include "ui/ViewListSource.h"

namespace hal::app {

class DiaryData;

namespace detail {
// The list's source, made before the list window that keeps a reference to it.
struct ActivityListSource {
    explicit ActivityListSource(data::FILEMANAGER& file) : m_source(file) {}
    ui::ViewListSource m_source;
};
}  // namespace detail

class BrowseACTIVITY : private detail::ActivityListSource, public ui::ListWindow {
public:
    // Rows of a workstation still logged in: their background, and the tip over them.
    static constexpr int kLoggedInColour = 0xC0F0FF;  // pale amber, 0x00BBGGRR
    static QString loggedInTip();

    explicit BrowseACTIVITY(DiaryData& data, QWidget* parent = nullptr);
    ~BrowseACTIVITY() override;

    // Opens the list (no arguments).
    static void browse(DiaryData& data, QWidget* parent);

private:
    data::FILEMANAGER& m_file;
};

}  // namespace hal::app
