#pragma once
// Report pages held independently of any device: texts, lines, boxes and tick boxes at
// positions in thousandths of an inch. The preview, the printer and PDF draw the same pages
// through one renderer, and tests read them directly.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace hal::report {

// A4 portrait in thousandths of an inch.
inline constexpr QSize kA4{8268, 11693};

enum class ItemKind : unsigned char { Text, Line, Box, Check };

struct Font {
    QString family = QStringLiteral("DejaVu Sans");
    int points = 10;
    bool bold = false;
    bool italic = false;
};

struct PageItem {
    ItemKind kind = ItemKind::Text;
    QRect rect;      // Line: from the top-left to the bottom-right corner
    QString name;    // lets a caller set a band item's text before the band is printed
    QString text;
    int align = 0x0001 | 0x0080;  // Qt::AlignLeft | Qt::AlignVCenter
    Font font;
    int colour = -1;  // red + 256 * green + 65536 * blue; -1: black
    int fill = -1;    // boxes: -1 leaves them unfilled
    int penWidth = 10;
    bool checked = false;     // tick boxes
    bool pageNumber = false;  // text becomes the item's text followed by the page number

    static PageItem textAt(const QRect& rect, const QString& text, const QString& name = {});
    static PageItem line(const QPoint& from, const QPoint& to, int penWidth = 10);
    static PageItem box(const QRect& rect, int fill = -1);
    static PageItem check(const QRect& rect, bool checked, const QString& name = {});
};

struct Page {
    QSize size = kA4;
    std::vector<PageItem> items;

    // The texts of the page in the order they were placed.
    QStringList texts() const;
    bool hasText(const QString& text) const { return texts().contains(text); }
};

using Pages = std::vector<Page>;

}  // namespace hal::report
