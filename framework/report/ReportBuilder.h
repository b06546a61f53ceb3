#pragma once
// Prints bands onto pages: the page header and footer on every page, the report's own header
// at the start and footer at the end, and detail bands where the caller prints them.
#include "report/PageModel.h"

namespace hal::report {

// Items are placed relative to the band's top-left corner.
struct Band {
    int height = 0;
    std::vector<PageItem> items;

    bool isEmpty() const { return items.empty() && height == 0; }
    // Sets the text of every item called `name`; false when there is none.
    bool setText(const QString& name, const QString& text);
    bool setChecked(const QString& name, bool checked);
};

struct ReportLayout {
    QSize pageSize = kA4;
    int left = 500;  // margins in thousandths of an inch
    int top = 500;
    int bottom = 500;
    Band pageHeader;
    Band pageFooter;
    Band header;  // once, before the first detail
    Band footer;  // once, after the last detail
};

// The text a page-number item shows before the number.
inline const QString kPagePrefix = QStringLiteral("Page ");

// A footer item showing "Page " and the number, placed in the band at `rect`.
PageItem pageNumberItem(const QRect& rect);

class ReportBuilder {
public:
    explicit ReportBuilder(ReportLayout layout = {});

    ReportLayout& layout() { return m_layout; }
    // Starts the first page (with its page header) and prints the report header.
    void begin();
    // Prints a detail band, starting a new page first when it does not fit above the footer.
    void print(const Band& band);
    void newPage();
    // Prints the report footer, closes the last page and hands over the pages still held.
    Pages finish();
    // Hands over the pages already closed (every one but the page being filled), so that they
    // can be shown while the report goes on; the pages that follow keep their numbers.
    Pages takeClosedPages();

    bool started() const { return m_started; }
    int pageCount() const { return m_taken + int(m_pages.size()); }                 // handed over or held
    int closedPages() const { return int(m_pages.size()) - (m_pageOpen ? 1 : 0); }  // held ones
    const Pages& pages() const { return m_pages; }
    int spaceLeft() const;  // on the current page, above the page footer

private:
    void place(const Band& band, int top);
    void closePage();

    ReportLayout m_layout;
    Pages m_pages;
    int m_taken = 0;  // pages handed over before the report ended
    int m_y = 0;
    bool m_started = false;
    bool m_pageOpen = false;
};

}  // namespace hal::report
