/*
 * Shows report pages in a modal window: a canvas draws one page or a grid of tiles at the chosen
 * zoom, and menus, toolbar and spin boxes move between pages and change the zoom. refresh()
 * recomputes page sizes, control states and the status zones after every change, with m_updating
 * stopping the controls it sets from calling back. Pages can be added while the window is open
 * through appendPages(); Print, Save As and Pages to Print first call finishPages(), which runs
 * completeRun until the run that makes the pages ends. Window placement is restored on
 * construction and saved on every close.
 */
#include "report/ReportPreview.h"

#include "errors/Presenter.h"
#include "report/PageRenderer.h"
#include "report/PreviewDialogs.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <utility>

namespace hal::report {

namespace {
const QString kPreviewSection = QStringLiteral("_PreviewWindow_");
const QString kAskPagesSection = QStringLiteral("_PreviewAskPagesWindow_");
constexpr int kGap = 12;  // pixels around and between pages on screen
}  // namespace

const std::vector<ZoomChoice>& zoomChoices()
{
    // Index 0 tiles pages and index 1 fits the page width; both have percent 0 because their size
    // comes from the window, while the other entries use their fixed percentage.
    static const std::vector<ZoomChoice> choices = {
        {"Tile pages", "Zoom: Tile Pages", 0}, {"Page Width", "Zoom: Page Width", 0}, {"50% Zoom", "Zoom: 50%", 50},
        {"75% Zoom", "Zoom: 75%", 75},         {"100% Zoom", "Zoom: 100%", 100},      {"200% Zoom", "Zoom: 200%", 200},
        {"300% Zoom", "Zoom: 300%", 300},
    };
    return choices;
}

// Draws the pages on show, laid out by the preview.
class PageCanvas : public QWidget {
public:
    explicit PageCanvas(QWidget* parent) : QWidget(parent) {}
    const Pages* pages = nullptr;
    int first = 1;
    int count = 1;
    int across = 1;
    QSize pagePixels{100, 141};

    void layoutPages()
    {
        // For 5 pages 2 across there are 2 columns and 3 rows, so the canvas is kGap + 2 × (width
        // + kGap) wide and kGap + 3 × (height + kGap) high.
        const int columns = std::min(across, count);
        const int rows = (count + across - 1) / across;
        setFixedSize(kGap + columns * (pagePixels.width() + kGap), kGap + rows * (pagePixels.height() + kGap));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().dark());
        if (!pages)
            return;
        // Pages are numbered from 1, so page n is the element at n - 1; drawing stops at the first
        // number outside the list.
        for (int i = 0; i < count; ++i) {
            const int n = first + i;
            if (n < 1 || n > int(pages->size()))
                break;
            // Tile i goes to column i % across and row i / across, each step one page plus a gap.
            const QRectF target(kGap + (i % across) * (pagePixels.width() + kGap),
                                kGap + (i / across) * (pagePixels.height() + kGap), pagePixels.width(),
                                pagePixels.height());
            drawPage(painter, (*pages)[n - 1], target);
        }
    }
};

ReportPreview::ReportPreview(Pages pages, std::optional<platform::IniFile> settings, QWidget* parent)
    : QDialog(parent), m_pages(std::move(pages)), m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Report Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    resize(800, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);

    QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
    addAction(file, QStringLiteral("PagesToPrint"), QStringLiteral("Pa&ges to Print..."),
              QStringLiteral("Select which pages to print"));
    addAction(file, QStringLiteral("Print"), QStringLiteral("&Print"), QStringLiteral("Print the report"));
    addAction(file, QStringLiteral("SaveAs"), QStringLiteral("&Save As..."), QStringLiteral("Save the report"));
    file->addSeparator();
    addAction(file, QStringLiteral("Exit"), QStringLiteral("E&xit"),
              QStringLiteral("Exit without printing the report"));
    QMenu* view = m_menuBar->addMenu(QStringLiteral("&View"));
    addAction(view, QStringLiteral("Next"), QStringLiteral("&Next Page(s)"), {});
    addAction(view, QStringLiteral("Previous"), QStringLiteral("&Previous Page(s)"), {});
    addAction(view, QStringLiteral("Jump"), QStringLiteral("&Jump to a page"), {});
    addAction(view, QStringLiteral("ChangeDisplay"), QStringLiteral("&Change Display"),
              QStringLiteral("Change the number of pages displayed"));
    QMenu* zoom = m_menuBar->addMenu(QStringLiteral("&Zoom"));
    auto* zoomGroup = new QActionGroup(this);
    // The actions share one exclusive group, and each sets its own index, which matches the combo
    // box's item order.
    for (int i = 0; i < int(zoomChoices().size()); ++i) {
        QAction* a =
            addAction(zoom, QStringLiteral("Zoom%1").arg(i), QString::fromLatin1(zoomChoices()[i].menuText), {});
        a->setCheckable(true);
        zoomGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setZoomIndex(i); });
    }

    m_toolBar = new QToolBar(this);
    QAction* printTool = m_toolBar->addAction(QStringLiteral("Print"));
    printTool->setObjectName(QStringLiteral("PrintTool"));
    printTool->setToolTip(QStringLiteral("Print this report"));
    connect(printTool, &QAction::triggered, this, &ReportPreview::print);
    QAction* exitTool = m_toolBar->addAction(QStringLiteral("Exit"));
    exitTool->setObjectName(QStringLiteral("ExitTool"));
    exitTool->setToolTip(QStringLiteral("Exit without printing the report"));
    connect(exitTool, &QAction::triggered, this, &QDialog::reject);
    QAction* zoomTool = m_toolBar->addAction(QStringLiteral("Zoom"));
    zoomTool->setObjectName(QStringLiteral("ZoomTool"));
    zoomTool->setToolTip(QStringLiteral("Zoom in on a page of the report"));
    // From tiles this goes to page width; from any other zoom, including a typed one, it goes to
    // tiles.
    connect(zoomTool, &QAction::triggered, this, [this] { setZoomIndex(m_zoomIndex == 0 ? 1 : 0); });
    m_toolBar->addSeparator();
    auto spinWithLabel = [this](const QString& label, const QString& name, const QString& tip) {
        auto* l = new QLabel(label, m_toolBar);
        auto* s = new QSpinBox(m_toolBar);
        s->setObjectName(name);
        s->setToolTip(tip);
        // The buddy lets the label's mnemonic move focus to its spin box.
        l->setBuddy(s);
        m_toolBar->addWidget(l);
        m_toolBar->addWidget(s);
        return s;
    };
    m_pageSpin = spinWithLabel(QStringLiteral("&Page:"), QStringLiteral("PageSpin"), {});
    m_pageSpin->setRange(1, std::max(1, pageCount()));
    m_acrossSpin = spinWithLabel(QStringLiteral("&Across:"), QStringLiteral("AcrossSpin"),
                                 QStringLiteral("Select the number of thumbnails in a row"));
    m_acrossSpin->setRange(1, 10);
    m_downSpin = spinWithLabel(QStringLiteral("&Down:"), QStringLiteral("DownSpin"),
                               QStringLiteral("Select the number of thumbnails in a column"));
    m_downSpin->setRange(1, 10);
    auto* zoomLabel = new QLabel(QStringLiteral("Z&oom:"), m_toolBar);
    m_zoomBox = new QComboBox(m_toolBar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    m_zoomBox->setToolTip(QStringLiteral("Set zoom to standard or user defined value"));
    for (const ZoomChoice& c : zoomChoices())
        m_zoomBox->addItem(QString::fromLatin1(c.menuText));
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    // Editable for typed percentages, but typed text is never added to the list; applyZoomText
    // reads it.
    m_zoomBox->setEditable(true);
    zoomLabel->setBuddy(m_zoomBox);
    m_toolBar->addWidget(zoomLabel);
    m_toolBar->addWidget(m_zoomBox);
    layout->addWidget(m_toolBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_canvas = new PageCanvas(m_scroll);
    m_canvas->pages = &m_pages;
    m_scroll->setWidget(m_canvas);
    layout->addWidget(m_scroll, 1);

    m_statusBar = new QStatusBar(this);
    for (int i = 0; i < 3; ++i) {
        m_zones[i] = new QLabel(m_statusBar);
        m_zones[i]->setObjectName(QStringLiteral("StatusZone%1").arg(i + 1));
        m_statusBar->addWidget(m_zones[i], i == 0 ? 1 : 0);
    }
    layout->addWidget(m_statusBar);

    connect(action(QStringLiteral("PagesToPrint")), &QAction::triggered, this, &ReportPreview::askPagesToPrint);
    connect(action(QStringLiteral("Print")), &QAction::triggered, this, &ReportPreview::print);
    connect(action(QStringLiteral("SaveAs")), &QAction::triggered, this, &ReportPreview::saveAs);
    connect(action(QStringLiteral("Exit")), &QAction::triggered, this, &QDialog::reject);
    connect(action(QStringLiteral("Next")), &QAction::triggered, this, &ReportPreview::nextPages);
    connect(action(QStringLiteral("Previous")), &QAction::triggered, this, &ReportPreview::previousPages);
    connect(action(QStringLiteral("Jump")), &QAction::triggered, this, &ReportPreview::jumpToPage);
    connect(action(QStringLiteral("ChangeDisplay")), &QAction::triggered, this, &ReportPreview::changeDisplay);
    // Values set by refresh() itself are ignored, so showing a page does not move to it again.
    connect(m_pageSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_updating)
            goToPage(v);
    });
    connect(m_acrossSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_updating) {
            m_across = v;
            refresh();
        }
    });
    connect(m_downSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_updating) {
            m_down = v;
            refresh();
        }
    });
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoomIndex(i); });
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, &ReportPreview::applyZoomText);

    // Restored before the first refresh() so the page sizes are computed for the restored window.
    if (m_settings)
        ui::restorePlacement(*this, *m_settings, kPreviewSection);
    refresh();
}

ReportPreview::~ReportPreview() = default;

QAction* ReportPreview::addAction(QMenu* menu, const QString& name, const QString& text, const QString& tip)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    if (!tip.isEmpty()) {
        a->setStatusTip(tip);
        a->setToolTip(tip);
    }
    return a;
}

QAction* ReportPreview::action(const QString& objectName) const { return findChild<QAction*>(objectName); }

void ReportPreview::setMaximize(bool on)
{
    setWindowState(on ? (windowState() | Qt::WindowMaximized) : (windowState() & ~Qt::WindowMaximized));
}

void ReportPreview::setZoomIndex(int index)
{
    // Indexes outside the list are ignored and leave the zoom as it was.
    if (index < 0 || index >= int(zoomChoices().size()))
        return;
    m_zoomIndex = index;
    refresh();
}

void ReportPreview::setUserZoom(int percent)
{
    if (!allowUserZoom || percent <= 0)
        return;
    // A typed 5 becomes 10 and 1500 becomes 999; index -1 marks a typed zoom.
    m_userPercent = std::clamp(percent, 10, 999);
    m_zoomIndex = -1;
    refresh();
}

void ReportPreview::applyZoomText()
{
    const QString text = m_zoomBox->currentText().trimmed();
    // The text is first matched against the menu texts, ignoring case, so typing "page width"
    // chooses index 1.
    for (int i = 0; i < int(zoomChoices().size()); ++i)
        if (text.compare(QString::fromLatin1(zoomChoices()[i].menuText), Qt::CaseInsensitive) == 0) {
            setZoomIndex(i);
            return;
        }
    // Otherwise the leading digits are taken as a percentage: "150%" and "150 zoom" both give 150.
    static const QRegularExpression number(QStringLiteral("^(\\d+)"));
    const auto m = number.match(text);
    if (m.hasMatch())
        setUserZoom(m.captured(1).toInt());
    else
        refresh();  // puts the zoom in force back into the box
}

QString ReportPreview::zoomStatusText() const
{
    if (m_zoomIndex < 0)
        return QStringLiteral("Zoom: %1%").arg(m_userPercent);
    return QString::fromLatin1(zoomChoices()[m_zoomIndex].statusText);
}

int ReportPreview::pagesShown() const
{
    if (m_pages.empty())
        return 0;
    // Tiles show across × down pages, other zooms one; for 7 pages at page 5 with 2 by 2 tiles,
    // min(4, 3) gives 3.
    const int wanted = m_zoomIndex == 0 ? m_across * m_down : 1;
    return std::min(wanted, pageCount() - m_current + 1);
}

QString ReportPreview::pagesToPrint() const
{
    // Until the user chooses pages, the dialog's default selection for the current page count is
    // used.
    return m_pagesToPrint.isEmpty() ? PagesToPrintDialog::defaultSelection(pageCount()) : m_pagesToPrint;
}

QString ReportPreview::statusZone(int zone) const
{
    return zone >= 1 && zone <= 3 ? m_zones[zone - 1]->text() : QString();
}

void ReportPreview::goToPage(int page)
{
    if (m_pages.empty())
        return;
    // Clamped to the pages held, so the spin box or a jump can never show a page past the end.
    m_current = std::clamp(page, 1, pageCount());
    refresh();
}

void ReportPreview::nextPages()
{
    // Moves only when pages remain beyond the last one shown, starting the next view right after
    // it.
    const int last = m_current + pagesShown() - 1;
    if (last < pageCount())
        goToPage(m_current + pagesShown());
}

void ReportPreview::previousPages()
{
    if (m_current > 1)
        goToPage(m_current - (m_zoomIndex == 0 ? m_across * m_down : 1));
}

void ReportPreview::jumpToPage()
{
    // With one page or none there is nowhere to jump.
    if (pageCount() < 2)
        return;
    JumpDialog dialog(pageCount(), m_current, this);
    if (presenter().exec(dialog) == QDialog::Accepted && dialog.page() > 0 && dialog.page() != m_current)
        goToPage(dialog.page());
}

void ReportPreview::changeDisplay()
{
    DisplayDialog dialog(m_across, m_down, this);
    if (presenter().exec(dialog) == QDialog::Accepted) {
        m_across = dialog.acrossSpin()->value();
        m_down = dialog.downSpin()->value();
        // The counts apply to tiled pages, so the display switches to tiles to use them.
        m_zoomIndex = 0;  // the counts apply to tiled pages
        refresh();
    }
}

void ReportPreview::appendPages(Pages more)
{
    if (more.empty())
        return;
    const bool wasEmpty = m_pages.empty();
    m_pages.insert(m_pages.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    // The first pages to arrive are shown from page 1; later ones leave the current page alone.
    if (wasEmpty)
        m_current = 1;
    refresh();
}

Pages ReportPreview::takePages()
{
    // The preview is left empty, and refresh() clears the page status.
    Pages out = std::exchange(m_pages, {});
    m_current = 1;
    refresh();
    return out;
}

bool ReportPreview::finishPages()
{
    // With no run to complete, the pages are all there already.
    if (!completeRun)
        return true;
    // A second Print or Save pressed while the first waits for the pages is not taken.
    if (m_finishing)
        return false;
    m_finishing = true;
    // completeRun ticks the process and handles events, so Print or Save may be pressed again
    // during it; m_finishing turns that second press away.
    const bool complete = completeRun();
    m_finishing = false;
    // Once the run has completed, later calls return true at once; after a cancel or close they
    // return false and the action is dropped.
    if (complete)
        completeRun = nullptr;
    return complete;
}

void ReportPreview::askPagesToPrint()
{
    if (!finishPages())
        return;
    PagesToPrintDialog dialog(pagesToPrint(), pageCount(), this);
    if (m_settings)
        ui::restorePlacement(dialog, *m_settings, kAskPagesSection);
    presenter().exec(dialog);
    if (m_settings)
        ui::savePlacement(dialog, *m_settings, kAskPagesSection);
    // The chosen selection is kept for later prints, cut to 256 characters.
    m_pagesToPrint = dialog.result().left(256);
}

void ReportPreview::print()
{
    if (!finishPages())
        return;
    if (confirmPages)
        askPagesToPrint();
    // A selection naming no existing page prints nothing.
    const std::vector<int> selected = parsePageSelection(pagesToPrint(), pageCount());
    if (selected.empty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (presenter().exec(dialog) != QDialog::Accepted)
        return;
    if (!renderPages(printer, m_pages, selected)) {
        presenter().message({QStringLiteral("Print"), QStringLiteral("The report could not be printed."),
                             MessageIcon::Warning, ButtonOk, ButtonOk});
        return;
    }
    // Only a successful print marks the report printed and closes the preview as accepted.
    m_printed = true;
    accept();
}

void ReportPreview::saveAs()
{
    if (!finishPages())
        return;
    QString path = presenter().saveFileName(this, QStringLiteral("Save As"), {}, QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    // The extension is added when missing, so "summary" is saved as "summary.pdf".
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (!writePdf(path, m_pages, allPages(pageCount())))
        presenter().message({QStringLiteral("Save As"),
                             QStringLiteral("The report could not be saved to ") + path + QLatin1Char('.'),
                             MessageIcon::Warning, ButtonOk, ButtonOk});
}

void ReportPreview::refresh()
{
    m_updating = true;
    const int count = pageCount();
    const int shown = pagesShown();
    const bool several = count > 1;
    // With no pages shown, last is m_current, which keeps the Next test and the status range
    // sensible.
    const int last = m_current + std::max(shown, 1) - 1;
    action(QStringLiteral("Next"))->setEnabled(several && last < count);
    action(QStringLiteral("Previous"))->setEnabled(several && m_current > 1);
    action(QStringLiteral("Jump"))->setEnabled(several);
    m_pageSpin->setEnabled(several);
    m_pageSpin->setRange(1, std::max(1, count));
    m_pageSpin->setValue(m_current);
    m_acrossSpin->setValue(m_across);
    m_downSpin->setValue(m_down);
    m_zoomBox->lineEdit()->setReadOnly(!allowUserZoom);
    if (m_zoomIndex >= 0) {
        m_zoomBox->setCurrentIndex(m_zoomIndex);
        action(QStringLiteral("Zoom%1").arg(m_zoomIndex))->setChecked(true);
    } else {
        // A typed zoom matches no menu entry, so the group's checked action is cleared and the box
        // shows the percentage instead.
        if (auto* group = action(QStringLiteral("Zoom0"))->actionGroup(); group && group->checkedAction())
            group->checkedAction()->setChecked(false);
        m_zoomBox->setCurrentIndex(-1);
        m_zoomBox->setEditText(QString::number(m_userPercent) + QStringLiteral("% Zoom"));
    }
    // Zone 2 shows the range on screen, for example "Page 5-7 of 7"; zone 3 shows the zoom.
    if (count == 0)
        m_zones[1]->clear();
    else if (shown > 1)
        m_zones[1]->setText(QStringLiteral("Page %1-%2 of %3").arg(m_current).arg(last).arg(count));
    else
        m_zones[1]->setText(QStringLiteral("Page %1 of %2").arg(m_current).arg(count));
    m_zones[2]->setText(zoomStatusText());

    // Page size on screen.
    if (!m_pages.empty()) {
        // The current page's size, in thousandths of an inch, gives the proportions of every page
        // shown.
        const QSize units = m_pages[m_current - 1].size;
        const QSize view = m_scroll->viewport()->size();
        double width;
        if (m_zoomIndex == 0) {
            const int across = std::min(m_across, std::max(shown, 1));
            const int down = (std::max(shown, 1) + m_across - 1) / m_across;
            // Tiles take the smaller of the width that fits across and the width that fits down:
            // in an 800 × 600 view with 2 by 2 tiles, byWidth is 382 and byHeight is 282 scaled by
            // width over height, 141 for a page twice as tall as wide.
            const double byWidth = double(view.width() - kGap * (across + 1)) / across;
            const double byHeight = double(view.height() - kGap * (down + 1)) / down * units.width() / units.height();
            width = std::min(byWidth, byHeight);
        } else if (m_zoomIndex == 1) {
            width = view.width() - 2 * kGap;
        } else {
            const int percent = m_zoomIndex < 0 ? m_userPercent : zoomChoices()[m_zoomIndex].percent;
            // A fixed zoom converts to screen pixels: a page 8000 units wide at 96 dpi and 50% is
            // 8 × 96 × 0.5 = 384 pixels.
            width = units.width() / 1000.0 * logicalDpiX() * percent / 100.0;
        }
        // A page is never drawn narrower than 40 pixels, however small the window.
        width = std::max(width, 40.0);
        m_canvas->pagePixels = QSize(int(width), int(width * units.height() / units.width()));
        m_canvas->first = m_current;
        m_canvas->count = std::max(shown, 1);
        m_canvas->across = m_zoomIndex == 0 ? m_across : 1;
        m_canvas->layoutPages();
    }
    m_updating = false;
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the two fitted zooms depend on the window's size; fixed percentages keep their size.
    if (m_zoomIndex == 0 || m_zoomIndex == 1)  // fitted to the window
        refresh();
}

void ReportPreview::done(int result)
{
    // done() is reached by accept and reject alike, so the placement is saved however the preview
    // closes.
    if (m_settings)
        ui::savePlacement(*this, *m_settings, kPreviewSection);
    QDialog::done(result);
}

}  // namespace hal::report
