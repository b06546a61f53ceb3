/*
 * Paints list cells in two ways. A selected cell takes the model's selected-colour roles for its
 * row in place of the view's highlight. One chosen column is drawn as a grid of small cells, each
 * fed from a further column of the same row. CellGridDelegate first draws that column's ordinary
 * item (background, selection, focus) with its text removed, then paints each small cell over it.
 */
#include "ui/ListDelegates.h"

#include "ui/ListPane.h"

#include <QApplication>
#include <QPainter>

namespace hal::ui {

void SelectedColourDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Unselected cells keep the style's colours untouched; only a selection swaps the palette's
    // highlight entries.
    if (!(option->state & QStyle::State_Selected))
        return;
    const QVariant fg = index.data(ListModel::SelectedForegroundRole);
    const QVariant bg = index.data(ListModel::SelectedBackgroundRole);
    // An invalid value means the cell has no selected colour of its own, so the view's highlight
    // stays.
    if (fg.isValid())
        option->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
    if (bg.isValid())
        option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
}

CellGridDelegate::CellGridDelegate(int gridColumn, int firstCell, int rows, int columns, QObject* parent)
    : SelectedColourDelegate(parent), m_gridColumn(gridColumn), m_firstCell(firstCell), m_rows(rows), m_columns(columns)
{
}

void CellGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only the grid column is drawn here; every other column paints as the base delegate does.
    if (index.column() != m_gridColumn) {
        SelectedColourDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // Without clearing, the grid column's own value would be drawn underneath the small cells.
    base.text.clear();
    QStyle* style = base.widget ? base.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
    const bool selected = option.state & QStyle::State_Selected;
    const QRect area = option.rect;
    painter->save();
    // Cell i sits at row i / columns and column i % columns. With 2 rows and 3 columns, i = 4
    // gives row 1, column 1. With a width of 100, cells start at 0, 33 and 66 and are each 33
    // wide.
    for (int i = 0; i < m_rows * m_columns; ++i) {
        const int r = i / m_columns, c = i % m_columns;
        const QRect cell(area.left() + c * area.width() / m_columns, area.top() + r * area.height() / m_rows,
                         area.width() / m_columns, area.height() / m_rows);
        const QModelIndex box = index.siblingAtColumn(m_firstCell + i);
        // A selected row asks for the selected colours; an unselected row asks for the normal
        // ones.
        const QVariant bg = box.data(selected ? int(ListModel::SelectedBackgroundRole) : int(Qt::BackgroundRole));
        const QVariant fg = box.data(selected ? int(ListModel::SelectedForegroundRole) : int(Qt::ForegroundRole));
        // A cell without colours of its own keeps the row's background (shading or highlight).
        if (bg.isValid() && (selected || box.data(Qt::BackgroundRole) != index.data(Qt::BackgroundRole)))
            painter->fillRect(cell, bg.value<QColor>());
        // Without a colour of its own, the text takes the palette's text or highlighted-text
        // colour.
        painter->setPen(fg.isValid() ? fg.value<QColor>()
                                     : option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // Text is inset 2 pixels on each side and cut with an ellipsis to fit that narrower width.
        painter->drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(box.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        cell.width() - 4));
    }
    painter->restore();
}

}  // namespace hal::ui
