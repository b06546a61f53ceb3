#pragma once
// Gives the main window the fleet, the staff and the absences: the Data menu's lists, the
// absence list's New, Open and Delete, and the job form's crew picker and drop-list forms.
namespace hal::app {

class BrowseDIARY;
class DiaryData;
class UpdateDIARY;

void installResources(BrowseDIARY& window, DiaryData& data);
// The job form's crew picker and drop-list forms (installResources has every form it opens
// get them).
void installJobFormResources(UpdateDIARY& form, DiaryData& data);

}  // namespace hal::app
