#pragma once
// How list cells are painted: in their own selected colours where a row gives them, and a
// grid of small cells drawn inside one column.
#include <QStyledItemDelegate>

namespace hal::ui {

// Paints a selected cell in the cell's own selected colours (ListModel's selected-colour
// roles) where it has them, and in the view's highlight elsewhere.
class SelectedColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// One column drawn as a grid of `rows` x `columns` small cells; cell i takes its caption and
// colours from the (normally hidden) column `firstCell` + i, row by row. Other columns paint
// as SelectedColourDelegate does.
class CellGridDelegate : public SelectedColourDelegate {
public:
    CellGridDelegate(int gridColumn, int firstCell, int rows, int columns, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_gridColumn;
    int m_firstCell;
    int m_rows;
    int m_columns;
};

}  // namespace hal::ui
