#include "report/ReportManager.h"

#include "errors/ErrorManager.h"
#include "errors/Presenter.h"
#include "errors/StandardMessages.h"
#include "ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QPushButton>

namespace hal::report {

ReportManager::ReportManager(RecordProcess& process, ReportLayout layout, PreviewOptions options)
    : m_process(process), m_builder(std::move(layout)), m_options(std::move(options))
{
}

void ReportManager::setUp(ReportPreview& preview)
{
    preview.allowUserZoom = m_options.allowUserZoom;
    preview.setZoomIndex(m_options.zoomIndex);
    preview.setMaximize(m_options.maximize);
    if (previewReady)
        previewReady(preview);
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

    ProgressWindow window(m_process, title, userText, parent);
    window.cancelButton()->setToolTip(QStringLiteral("Cancel Report"));
    const bool placed = m_options.settings && !m_options.windowName.isEmpty();
    if (placed)
        ui::restorePlacement(window, *m_options.settings, m_options.windowName);
    const QRect before = window.normalGeometry();
    // Rewriting the settings file costs more than a short report takes: only a window the user
    // moved or sized is written back.
    auto keepPlacement = [&] {
        if (placed && window.normalGeometry() != before)
            ui::savePlacement(window, *m_options.settings, m_options.windowName);
    };
    // A long report is read from its first page on: the preview opens once that page is made,
    // and the tick that makes it ends there rather than going on for the rest of its time.
    struct DropHook {
        RecordProcess& process;
        ~DropHook() { process.endTickWhen = nullptr; }
    } dropHook{m_process};
    if (!skipPreview) {
        auto firstPageMade = [this] { return m_process.recordsProcessed() > 0 && m_builder.closedPages() > 0; };
        window.releaseWhen = firstPageMade;
        m_process.endTickWhen = [&window, firstPageMade] { return !window.released() && firstPageMade(); };
    }
    presenter().exec(window);
    if (window.released() && !m_process.finished())
        return runWithPreview(window, parent, keepPlacement);
    keepPlacement();
    if (!m_process.finished())  // closed by other means than the process itself
        m_process.cancel();

    Pages pages = m_builder.finish();
    if (m_process.response() != ui::Response::Completed)
        return m_process.response();  // a cancelled report shows nothing
    if (m_process.recordsProcessed() == 0) {
        // Records were read but the report's own checks passed none of them: as empty as a
        // table without records, and said the same way.
        errorManager().raise(msg::NoRecords);
        return ui::Response::Cancelled;
    }
    if (skipPreview || pages.empty()) {
        m_pages = std::move(pages);
        return m_process.response();
    }
    ReportPreview preview(std::move(pages), m_options.settings, parent);
    setUp(preview);
    presenter().exec(preview);
    m_printed = preview.printed();
    m_pages = preview.takePages();
    return m_process.response();
}

ui::Response ReportManager::runWithPreview(ProgressWindow& window, QWidget* parent,
                                           const std::function<void()>& keepPlacement)
{
    ReportPreview preview(m_builder.takeClosedPages(), m_options.settings, parent);
    // The progress window stays over the preview, and usable while the preview is modal, as its
    // child; it goes back to its own parent before the preview is destroyed.
    const Qt::WindowFlags flags = window.windowFlags();
    window.setParent(&preview, flags);
    // The placement is kept as the window finally goes, so that a move made while the preview
    // was open counts too.
    struct GiveBack {
        ProgressWindow& window;
        QWidget* parent;
        Qt::WindowFlags flags;
        const std::function<void()>& keepPlacement;
        ~GiveBack()
        {
            window.ticked = nullptr;
            keepPlacement();
            window.hide();
            window.setParent(parent, flags);
        }
    } giveBack{window, parent, flags, keepPlacement};

    window.ticked = [this, &preview] {
        const bool completed = m_process.finished() && m_process.response() == ui::Response::Completed;
        preview.appendPages(completed ? m_builder.finish() : m_builder.takeClosedPages());
    };
    // Cancel stops the run and takes the preview with it: half a report must not reach the crews.
    QObject::connect(&window, &QDialog::rejected, &preview, &QDialog::reject);
    preview.completeRun = [this, &window, &preview] {
        // Ticks back to back, with the window's events between them so that Cancel and Exit
        // still work.
        while (!m_process.finished() && preview.isVisible()) {
            window.tickNow();
            if (!m_process.finished())
                QCoreApplication::processEvents();
        }
        return m_process.finished() && m_process.response() == ui::Response::Completed && preview.isVisible();
    };
    setUp(preview);
    window.setModal(false);
    window.show();
    presenter().exec(preview);

    // Leaving the preview before the last page ends the run there.
    if (!m_process.finished())
        m_process.cancel();
    if (m_process.response() != ui::Response::Completed) {
        m_builder.finish();  // the pages not yet handed over are dropped
        return ui::Response::Cancelled;
    }
    m_printed = preview.printed();
    m_pages = preview.takePages();
    return m_process.response();
}

}  // namespace hal::report
