/*
 * Builds page items through named constructors that set the kind and only the fields that kind
 * uses, leaving every other field at its declared default, and lists a page's texts in placement
 * order for readers such as tests.
 */
#include "report/PageModel.h"

namespace hal::report {

PageItem PageItem::textAt(const QRect& rect, const QString& text, const QString& name)
{
    PageItem i;
    i.kind = ItemKind::Text;
    i.rect = rect;
    i.text = text;
    i.name = name;
    return i;
}

PageItem PageItem::line(const QPoint& from, const QPoint& to, int penWidth)
{
    PageItem i;
    i.kind = ItemKind::Line;
    // QRect(from, to) keeps `from` as topLeft() and `to` as bottomRight() even when the line runs
    // up or left, because the rectangle is not normalized here.
    i.rect = QRect(from, to);
    i.penWidth = penWidth;
    return i;
}

PageItem PageItem::box(const QRect& rect, int fill)
{
    PageItem i;
    i.kind = ItemKind::Box;
    i.rect = rect;
    i.fill = fill;
    return i;
}

PageItem PageItem::check(const QRect& rect, bool checked, const QString& name)
{
    PageItem i;
    i.kind = ItemKind::Check;
    i.rect = rect;
    i.checked = checked;
    i.name = name;
    return i;
}

QStringList Page::texts() const
{
    QStringList out;
    for (const PageItem& i : items)
        if (i.kind == ItemKind::Text)
            out << i.text;
    return out;
}

}  // namespace hal::report
