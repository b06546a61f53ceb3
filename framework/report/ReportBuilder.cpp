/*
 * Lays bands onto pages with a vertical cursor, m_y. begin() opens the first page with its page
 * header and prints the report header; print() starts a new page when a band does not fit above
 * the page footer; place() copies a band's items at the margin and cursor; closePage() pins the
 * page footer to the page's bottom. finish() closes the last page and hands over every held page,
 * while takeClosedPages() hands over the finished ones early and m_taken keeps page numbers
 * running.
 */
#include "report/ReportBuilder.h"

#include <iterator>
#include <utility>

namespace hal::report {

bool Band::setText(const QString& name, const QString& text)
{
    bool found = false;
    // Every item with the name is changed, not just the first, so duplicate names all take the
    // text.
    for (PageItem& i : items)
        if (i.name == name) {
            i.text = text;
            found = true;
        }
    return found;
}

bool Band::setChecked(const QString& name, bool checked)
{
    bool found = false;
    for (PageItem& i : items)
        if (i.name == name) {
            i.checked = checked;
            found = true;
        }
    return found;
}

PageItem pageNumberItem(const QRect& rect)
{
    PageItem i = PageItem::textAt(rect, kPagePrefix, QStringLiteral("PageNumber"));
    i.pageNumber = true;
    i.align = 0x0004 | 0x0080;  // Qt::AlignRight | Qt::AlignVCenter
    return i;
}

ReportBuilder::ReportBuilder(ReportLayout layout) : m_layout(std::move(layout)) {}

void ReportBuilder::begin()
{
    m_pages.clear();
    // Numbering starts again from 1 for a new report.
    m_taken = 0;
    m_started = true;
    newPage();
    if (!m_layout.header.isEmpty())
        print(m_layout.header);
}

int ReportBuilder::spaceLeft() const
{
    // For a page 11000 high with bottom 500 and a footer of 300, footerTop is 10200; with m_y at
    // 9900, 300 is left.
    const int footerTop = m_layout.pageSize.height() - m_layout.bottom - m_layout.pageFooter.height;
    return footerTop - m_y;
}

void ReportBuilder::newPage()
{
    // A previous page gets its footer before the new one starts.
    if (m_pageOpen)
        closePage();
    Page page;
    page.size = m_layout.pageSize;
    m_pages.push_back(std::move(page));
    m_pageOpen = true;
    m_y = m_layout.top;
    if (!m_layout.pageHeader.isEmpty()) {
        place(m_layout.pageHeader, m_y);
        m_y += m_layout.pageHeader.height;
    }
}

void ReportBuilder::print(const Band& band)
{
    if (!m_started)
        begin();
    // A band taller than a whole page is printed anyway rather than starting pages for ever.
    const int footerTop = m_layout.pageSize.height() - m_layout.bottom - m_layout.pageFooter.height;
    const int bodyTop = m_layout.top + m_layout.pageHeader.height;
    // Breaks only when the band does not fit, the page already holds a band below its header, and
    // the band would fit on an empty page; a band too tall for any page is placed on the current
    // one.
    if (band.height > spaceLeft() && m_y > bodyTop && band.height <= footerTop - bodyTop)
        newPage();
    place(band, m_y);
    m_y += band.height;
}

void ReportBuilder::place(const Band& band, int top)
{
    Page& page = m_pages.back();
    // pageCount() includes pages already handed over, so with 2 taken and 1 held the new items
    // read "Page 3".
    const int number = pageCount();
    // Each item is copied, leaving the caller's band unchanged for later prints.
    for (PageItem item : band.items) {
        item.rect.translate(m_layout.left, top);
        if (item.pageNumber)
            item.text += QString::number(number);
        page.items.push_back(std::move(item));
    }
}

void ReportBuilder::closePage()
{
    if (!m_layout.pageFooter.isEmpty())
        place(m_layout.pageFooter, m_layout.pageSize.height() - m_layout.bottom - m_layout.pageFooter.height);
    m_pageOpen = false;
}

Pages ReportBuilder::finish()
{
    // A report with no bands still gets one page with its headers and footers.
    if (!m_started)
        begin();
    if (!m_layout.footer.isEmpty())
        print(m_layout.footer);
    if (m_pageOpen)
        closePage();
    // The next print() or finish() begins a new report.
    m_started = false;
    return std::exchange(m_pages, {});
}

Pages ReportBuilder::takeClosedPages()
{
    // With three held pages and the last open, two are moved and m_taken grows by two.
    const int closed = closedPages();
    if (closed <= 0)
        return {};
    Pages out(std::make_move_iterator(m_pages.begin()), std::make_move_iterator(m_pages.begin() + closed));
    m_pages.erase(m_pages.begin(), m_pages.begin() + closed);
    m_taken += closed;
    return out;
}

}  // namespace hal::report
