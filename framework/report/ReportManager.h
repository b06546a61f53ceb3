#pragma once
// A record process that prints: the caller's take-record step prints bands through the
// builder, and when the run completes the pages go to "Report Preview".
#include "report/RecordProcess.h"
#include "report/ReportBuilder.h"
#include "report/ReportPreview.h"

#include <functional>

namespace hal::report {

struct PreviewOptions {
    bool maximize = true;
    bool allowUserZoom = true;
    int zoomIndex = 1;                          // "Page Width"
    std::optional<platform::IniFile> settings;  // window placements
    // The report's own name: its progress window's placement is kept under it.
    QString windowName;
};

class ReportManager {
public:
    ReportManager(RecordProcess& process, ReportLayout layout, PreviewOptions options = {});

    ReportBuilder& builder() { return m_builder; }
    RecordProcess& process() { return m_process; }
    // Runs before the first page: set captions, dates and times of the report's controls.
    std::function<void(ReportBuilder&)> openReport;
    // Lets a caller (or a test) inspect or drive the preview before it runs.
    std::function<void(ReportPreview&)> previewReady;
    bool skipPreview = false;

    // Runs the process with its progress window and shows the pages in the preview. The
    // preview opens as soon as the first page is made, while the process goes on making the
    // rest in its timer ticks; Cancel in the progress window then closes the preview, and
    // printing or saving first waits for the last page. Returns the process's response: 2 when
    // cancelled, when the preview was left before the last page, or when there was nothing to
    // print (no preview then).
    ui::Response run(const QString& title, const QString& userText, QWidget* parent = nullptr);

    // The pages of the last completed run, handed back when its preview closed.
    const Pages& pages() const { return m_pages; }
    bool printed() const { return m_printed; }

private:
    void setUp(ReportPreview& preview);
    ui::Response runWithPreview(ProgressWindow& window, QWidget* parent, const std::function<void()>& keepPlacement);

    RecordProcess& m_process;
    ReportBuilder m_builder;
    PreviewOptions m_options;
    Pages m_pages;
    bool m_printed = false;
};

}  // namespace hal::report
