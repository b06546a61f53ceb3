#include "report/ReportManager.h"

#include "errors/ErrorManager.h"
#include "errors/Presenter.h"
#include "errors/StandardMessages.h"
#include "ui/WindowPlacement.h"

#include <QPushButton>

namespace hal::report {

ReportManager::ReportManager(RecordProcess& process, ReportLayout layout, PreviewOptions options)
    : m_process(process), m_builder(std::move(layout)), m_options(std::move(options))
{
}

ui::Response ReportManager::run(const QString& title, const QString& userText, QWidget* parent)
{
    m_pages.clear();
    m_printed = false;
    if (!m_process.open())
        return m_process.response();
    if (openReport)
        openReport(m_builder);
    m_builder.begin();
    {
        ProgressWindow window(m_process, title, userText, parent);
        window.cancelButton()->setToolTip(QStringLiteral("Cancel Report"));
        const bool placed = m_options.settings && !m_options.windowName.isEmpty();
        if (placed)
            ui::restorePlacement(window, *m_options.settings, m_options.windowName);
        const QRect before = window.normalGeometry();
        presenter().exec(window);
        // Rewriting the settings file costs more than a short report takes: only a window the
        // user moved or sized is written back.
        if (placed && window.normalGeometry() != before)
            ui::savePlacement(window, *m_options.settings, m_options.windowName);
        if (!m_process.finished())
            m_process.cancel();
    }
    Pages pages = m_builder.finish();
    if (m_process.response() != ui::Response::Completed)
        return m_process.response();  // a cancelled report shows nothing
    if (m_process.recordsProcessed() == 0) {
        // Records were read but the report's own checks passed none of them: as empty as a
        // table without records, and said the same way.
        errorManager().raise(msg::NoRecords);
        return ui::Response::Cancelled;
    }
    m_pages = std::move(pages);
    if (skipPreview || m_pages.empty())
        return m_process.response();
    ReportPreview preview(m_pages, m_options.settings, parent);
    preview.allowUserZoom = m_options.allowUserZoom;
    preview.setZoomIndex(m_options.zoomIndex);
    preview.setMaximize(m_options.maximize);
    if (previewReady)
        previewReady(preview);
    presenter().exec(preview);
    m_printed = preview.printed();
    return m_process.response();
}

}  // namespace hal::report
