/*
 * Holds a row-major table of texts sized columns by capacity, of which only the first row-count
 * rows are shown, plus a current cell and a selection; the row-count, cursor and selection setters
 * emit changed so a view can redraw.
 */
#include "common/GridModel.h"

#include <algorithm>

namespace dt {

GridModel::GridModel(int columns, int capacityRows, QObject* parent)
    : ControlModel(parent),
      columns_(columns),
      capacity_(capacityRows),
      cells_(static_cast<size_t>(columns * capacityRows))
{
}

void GridModel::setRowCount(int rows)
{
    // Out-of-range counts are clamped: with capacity 10, a count of 15 becomes 10 and -3 becomes
    // 0. Texts in rows past the new count are kept.
    rows = std::clamp(rows, 0, capacity_);
    if (rows == rows_)
        return;
    rows_ = rows;
    // A shorter grid keeps the cursor and the selection on rows that are
    // still shown, so typing never changes a hidden cell.
    const int last = std::max(rows_ - 1, 0);
    row_ = std::min(row_, last);
    selection_.top = std::min(selection_.top, last);
    selection_.bottom = std::min(selection_.bottom, last);
    emit changed();
}

void GridModel::setFixed(int columns, int rows)
{
    fixedCols_ = columns;
    fixedRows_ = rows;
    emit changed();
}

std::string GridModel::cell(int column, int row) const
{
    if (column < 0 || column >= columns_ || row < 0 || row >= capacity_)
        return {};
    // Bounds use the capacity, not the row count, so hidden rows stay readable; with 5 columns,
    // cell (2, 3) is element 3 * 5 + 2 = 17.
    return cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
}

void GridModel::setCell(int column, int row, const std::string& text)
{
    if (column < 0 || column >= columns_ || row < 0 || row >= capacity_)
        return;
    assign(cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)], text);
}

void GridModel::setCurrent(int column, int row)
{
    if (column == col_ && row == row_ && selection_.left == column && selection_.right == column
        && selection_.top == row && selection_.bottom == row)
        return;
    col_ = column;
    row_ = row;
    selection_ = {column, row, column, row};
    emit changed();
}

void GridModel::setSelection(const Selection& selection)
{
    selection_ = selection;
    emit changed();
}

} // namespace dt
