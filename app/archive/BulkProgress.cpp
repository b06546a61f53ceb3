/*
 * Runs a record process in a modal progress window and returns its response. If the window closes
 * before the process has finished, the process is cancelled.
 */
#include "archive/BulkProgress.h"

#include "errors/Presenter.h"

#include <QLabel>

namespace hal::app {

ui::Response runBulkProgress(report::RecordProcess& process, const QString& userText, QWidget* parent)
{
    // When open fails, no window is shown.
    if (!process.open())
        return process.response();
    report::ProgressWindow window(process, QStringLiteral("Processing Records"), userText, parent);
    window.percentText()->setText(QStringLiteral("0% Completed"));
    presenter().exec(window);
    if (!process.finished())  // closed by other means than the process itself
        process.cancel();
    return process.response();
}

}  // namespace hal::app
