/*
 * Draws device-independent report pages onto a painter, drives a paged device such as a printer or
 * PDF writer through a chosen set of pages, and reads the page-selection text a user types.
 * drawPage maps page units onto a target rectangle and paints the items in the order they were
 * placed. renderPages sizes the device from the first selected page, opens one painter and calls
 * drawPage once per page. writePdf is a PDF wrapper around renderPages, and parsePageSelection and
 * allPages produce the 1-based page numbers that renderPages takes.
 */
#include "report/PageRenderer.h"

#include "ui/CellColours.h"

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace hal::report {

namespace {

// Converts a stored colour value with ui::colourFromBgr and uses `fallback` whenever that gives an
// invalid QColor.
QColor colourOf(int value, const QColor& fallback)
{
    const QColor colour = ui::colourFromBgr(value);
    return colour.isValid() ? colour : fallback;
}

// Points to page units (thousandths of an inch).
int pointsToUnits(int points) { return points * 1000 / 72; }

}  // namespace

void drawPage(QPainter& painter, const Page& page, const QRectF& target)
{
    painter.save();
    painter.translate(target.topLeft());
    // Page units are scaled onto the target, so an A4 page (8268 units wide) drawn into an
    // 827-pixel-wide target gets 0.1 pixel per unit. After the white background, later items paint
    // over earlier ones.
    painter.scale(target.width() / page.size.width(), target.height() / page.size.height());
    painter.fillRect(QRect(QPoint(0, 0), page.size), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const PageItem& item : page.items) {
        const QColor ink = colourOf(item.colour, Qt::black);
        switch (item.kind) {
        case ItemKind::Text: {
            QFont font(item.font.family);
            // The font is sized in page units inside the scaled painter: 10 points becomes 10 *
            // 1000 / 72 = 138 units. std::max keeps the pixel size at least 1, since a pixel size
            // must be positive.
            font.setPixelSize(std::max(1, pointsToUnits(item.font.points)));
            font.setBold(item.font.bold);
            font.setItalic(item.font.italic);
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(item.rect, item.align | Qt::TextWordWrap, item.text);
            break;
        }
        case ItemKind::Line:
            painter.setPen(QPen(ink, item.penWidth));
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight() + QPoint(1, 1));
            break;
        case ItemKind::Box:
            painter.setPen(QPen(ink, item.penWidth));
            painter.setBrush(item.fill < 0 ? QBrush(Qt::NoBrush) : QBrush(colourOf(item.fill, Qt::white)));
            painter.drawRect(item.rect);
            painter.setBrush(Qt::NoBrush);
            break;
        case ItemKind::Check: {
            painter.setPen(QPen(ink, item.penWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect);
            if (item.checked) {
                // The tick sits inside a 20% inset: for a 100 x 100 box, r spans 20..80. The
                // strokes run from (20, 50) down to (50, 80), then up to (80, 20).
                const QRectF r = QRectF(item.rect).adjusted(item.rect.width() * 0.2, item.rect.height() * 0.2,
                                                            -item.rect.width() * 0.2, -item.rect.height() * 0.2);
                painter.setPen(QPen(ink, item.penWidth * 2));
                painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.center().x(), r.bottom()));
                painter.drawLine(QPointF(r.center().x(), r.bottom()), QPointF(r.right(), r.top()));
            }
            break;
        }
        }
    }
    painter.restore();
}

bool renderPages(QPagedPaintDevice& device, const Pages& pages, const std::vector<int>& pageNumbers)
{
    // Out-of-range numbers are dropped without notice, while order and duplicates are kept, so the
    // device receives pages in the order they were asked for.
    std::vector<int> wanted;
    for (int n : pageNumbers)
        if (n >= 1 && n <= int(pages.size()))
            wanted.push_back(n);
    if (wanted.empty())
        return false;
    const Page& first = pages[wanted.front() - 1];
    // Every device page takes the size of the first selected page, because the size is set once
    // before painting starts. Sizes are in thousandths of an inch, so kA4 becomes 8.268 x 11.693
    // inches.
    device.setPageSize(QPageSize(QSizeF(first.size) / 1000.0, QPageSize::Inch));
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    bool firstPage = true;
    for (int n : wanted) {
        // newPage is only called between pages, so N wanted pages give N device pages with no
        // blank page at the start. A failure stops the run and returns false without calling
        // painter.end().
        if (!firstPage && !device.newPage())
            return false;
        firstPage = false;
        // The whole paper: page units map onto the device's full page.
        const QRect paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
        drawPage(painter, pages[n - 1], QRectF(0, 0, paper.width(), paper.height()));
    }
    return painter.end();
}

bool writePdf(const QString& path, const Pages& pages, const std::vector<int>& pageNumbers)
{
    QPdfWriter writer(path);
    // At 300 dpi an A4 page is about 2480 pixels wide, so each page unit comes to roughly 0.3
    // pixel.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Hallorant"));
    return renderPages(writer, pages, pageNumbers);
}

std::vector<int> parsePageSelection(const QString& text, int pageCount)
{
    std::set<int> chosen;
    // Each comma-separated part is an optional start, an optional dash and an optional end, with
    // spaces allowed around any of them.
    static const QRegularExpression range(QStringLiteral("^\\s*(\\d*)\\s*(-?)\\s*(\\d*)\\s*$"));
    for (const QString& part : text.split(QLatin1Char(','))) {
        const auto m = range.match(part);
        // A part with neither number, such as "" or "-", adds nothing. A part that does not match
        // at all, such as "a", is skipped too.
        if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(3).isEmpty()))
            continue;
        const bool isRange = !m.captured(2).isEmpty();
        if (!isRange && m.captured(3).size())  // "3 4" is not a selection
            continue;
        // A missing start means page 1, and a missing end in a range means the last page. With 10
        // pages, "-3" gives 1..3, "8-" gives 8..10 and "5" gives 5..5.
        int from = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt();
        int to = isRange ? (m.captured(3).isEmpty() ? pageCount : m.captured(3).toInt()) : from;
        from = std::max(from, 1);
        // Clamping makes "0-99" of 10 pages select 1..10. A reversed range such as "5-2" leaves
        // `from` above `to`, so the loop adds nothing.
        to = std::min(to, pageCount);
        for (int n = from; n <= to; ++n)
            chosen.insert(n);
    }
    // The std::set yields the page numbers ascending and each only once.
    return {chosen.begin(), chosen.end()};
}

std::vector<int> allPages(int pageCount)
{
    std::vector<int> out;
    for (int n = 1; n <= pageCount; ++n)
        out.push_back(n);
    return out;
}

}  // namespace hal::report
