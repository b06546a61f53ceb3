#pragma once
// "Report Preview": shows the pages of a report, lets the user move through them, zoom, choose
// the pages to print, print them through the system's printer dialog or save them as PDF.
#include "platform/IniFile.h"
#include "report/PageModel.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QComboBox;
class QLabel;
class QMenuBar;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class QToolBar;

namespace hal::report {

class PageCanvas;

struct ZoomChoice {
    const char* menuText;
    const char* statusText;
    int percent;  // 0: fitted (tile pages, page width)
};
// "Tile pages", "Page Width", then the fixed percentages.
const std::vector<ZoomChoice>& zoomChoices();

class ReportPreview : public QDialog {
public:
    // `settings` keeps the window placements; null keeps none.
    ReportPreview(Pages pages, std::optional<platform::IniFile> settings = {}, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Fields the callers set before the window runs.
    bool allowUserZoom = true;
    bool confirmPages = false;  // Print asks for the pages first
    void setMaximize(bool on);
    void setZoomIndex(int index);  // into zoomChoices()
    void setUserZoom(int percent);
    void setPagesToPrint(const QString& text) { m_pagesToPrint = text.left(256); }

    int pageCount() const { return int(m_pages.size()); }
    const Pages& pages() const { return m_pages; }
    // Pages made after the window opened; the count and the navigation grow with them.
    void appendPages(Pages more);
    // The pages, leaving the window with none; for the owner once the window has closed.
    Pages takePages();

    // Set while the report is still making pages: makes the rest of them, returning false when
    // the run ended without them (cancelled) or the window closed meanwhile.
    std::function<bool()> completeRun;
    // Every page made; printing, saving and choosing pages go through here first, so that they
    // always take the whole report.
    bool finishPages();
    int currentPage() const { return m_current; }
    int pagesAcross() const { return m_across; }
    int pagesDown() const { return m_down; }
    int zoomIndex() const { return m_zoomIndex; }  // -1: the user's own percentage
    int userPercent() const { return m_userPercent; }
    QString pagesToPrint() const;  // the selection in force ("1-" and the count unless chosen)
    bool printed() const { return m_printed; }
    int pagesShown() const;
    void goToPage(int page);

    // Controls, for callers and tests.
    QAction* action(const QString& objectName) const;
    QSpinBox* pageSpin() const { return m_pageSpin; }
    QSpinBox* acrossSpin() const { return m_acrossSpin; }
    QSpinBox* downSpin() const { return m_downSpin; }
    QComboBox* zoomBox() const { return m_zoomBox; }
    QString statusZone(int zone) const;  // 1-3
    QToolBar* toolBar() const { return m_toolBar; }

    // The user's actions, as the menus and toolbar run them.
    void nextPages();
    void previousPages();
    void jumpToPage();
    void changeDisplay();
    void askPagesToPrint();
    void print();
    void saveAs();

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* addAction(QMenu* menu, const QString& name, const QString& text, const QString& tip);
    void applyZoomText();
    void refresh();
    QString zoomStatusText() const;

    Pages m_pages;
    std::optional<platform::IniFile> m_settings;
    int m_current = 1;
    int m_across = 2;
    int m_down = 1;
    int m_zoomIndex = 1;
    int m_userPercent = 100;
    QString m_pagesToPrint;
    bool m_printed = false;
    bool m_updating = false;
    bool m_finishing = false;

    QMenuBar* m_menuBar;
    QToolBar* m_toolBar;
    QSpinBox* m_pageSpin;
    QSpinBox* m_acrossSpin;
    QSpinBox* m_downSpin;
    QComboBox* m_zoomBox;
    QScrollArea* m_scroll;
    PageCanvas* m_canvas;
    QStatusBar* m_statusBar;
    QLabel* m_zones[3];
};

}  // namespace hal::report
