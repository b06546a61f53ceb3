#include "jobform/InstallJobForm.h"

#include "diary/BrowseDIARY.h"
#include "jobform/UpdateDIARY.h"

namespace hal::app {

void installJobForm(BrowseDIARY& window, DiaryData& data)
{
    window.jobForm = [&window, &data](ui::Request) {
        // The main window's Copy leaves the highlighted job-day in the buffer and says so.
        return UpdateDIARY::call(data, ui::globalBufferPrimed(), &window);
    };
    if (window.built())
        window.applyRights();
}

}  // namespace hal::app
