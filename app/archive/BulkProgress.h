#pragma once
// The progress window of the archive's bulk processes: "Processing Records", the process's own
// text line ("Archiving...", "Deleting..."), the percentage and Cancel.
#include "report/RecordProcess.h"

namespace hal::app {

// Reads the first record and, when there is one, runs the process to its end in the window.
ui::Response runBulkProgress(report::RecordProcess& process, const QString& userText, QWidget* parent);

}  // namespace hal::app
