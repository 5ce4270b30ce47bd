#pragma once

#include "common/ControlModels.h"

#include <string>
#include <vector>

namespace dt {

// A string grid: a table of texts with a row count, fixed rows and columns,
// a current cell, a selection rectangle and two colours.  The grid keeps the
// texts of every row up to its capacity even while fewer rows are shown.
class GridModel : public ControlModel {
    Q_OBJECT
public:
    struct Selection {
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    GridModel(int columns, int capacityRows, QObject* parent = nullptr);

    int colCount() const { return columns_; }
    int rowCount() const { return rows_; }
    // Rows beyond the capacity are refused (clamped).
    void setRowCount(int rows);
    int capacityRows() const { return capacity_; }
    int fixedCols() const { return fixedCols_; }
    int fixedRows() const { return fixedRows_; }
    void setFixed(int columns, int rows);

    // Reading outside the table gives "", writing outside it does nothing.
    // A grid that shows texts kept elsewhere overrides both.
    virtual std::string cell(int column, int row) const;
    virtual void setCell(int column, int row, const std::string& text);

    int col() const { return col_; }
    int row() const { return row_; }
    // Moves the current cell (and collapses the selection onto it).
    void setCurrent(int column, int row);
    const Selection& selection() const { return selection_; }
    void setSelection(const Selection& selection);

    // Colours are blue * 65536 + green * 256 + red.
    int color() const { return color_; }
    void setColor(int color) { assign(color_, color); }
    int fontColor() const { return fontColor_; }
    void setFontColor(int color) { assign(fontColor_, color); }

    int height() const { return height_; }
    void setHeight(int height) { assign(height_, height); }

    // Asks the view to give the grid the keyboard focus.
    void focus() { emit focusRequested(); }

signals:
    void focusRequested();

private:
    int columns_;
    int capacity_;
    int rows_ = 0;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    std::vector<std::string> cells_;
    int col_ = 1;
    int row_ = 1;
    Selection selection_{1, 1, 1, 1};
    int color_ = 0xFFFFFF;
    int fontColor_ = 0;
    int height_ = 0;
};

} // namespace dt
