#pragma once
// The one renderer of report pages: the preview, the printer and PDF files all draw through it,
// so what is previewed is what is printed.
#include "report/PageModel.h"

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace hal::report {

// Draws `page` scaled into `target` (device coordinates of the painter).
void drawPage(QPainter& painter, const Page& page, const QRectF& target);

// Sends the given pages (1-based numbers) to a printer or PDF writer, one device page each.
// Returns false when the device could not be painted on.
bool renderPages(QPagedPaintDevice& device, const Pages& pages, const std::vector<int>& pageNumbers);

// Writes the given pages to a PDF file.
bool writePdf(const QString& path, const Pages& pages, const std::vector<int>& pageNumbers);

// Reads a page selection such as "1-3,5, 8-" against `pageCount`: ascending page numbers, each
// once, out-of-range numbers dropped. An unreadable part selects nothing of its own.
std::vector<int> parsePageSelection(const QString& text, int pageCount);

// Every page number 1..pageCount.
std::vector<int> allPages(int pageCount);

}  // namespace hal::report
