#pragma once
// Gives the main window its job form: New, Copy, Open, View and Delete (and the day list's
// double-click and popup) then open "Diary Entry" over the program's managers.
namespace hal::app {

class BrowseDIARY;
class DiaryData;

void installJobForm(BrowseDIARY& window, DiaryData& data);

}  // namespace hal::app
