/*
 * Draws a GridModel as a grid of fixed-size cells separated by 1-pixel gaps. Its fixed rows stay
 * at the top, and the rest scroll one row per step of the vertical bar. The model holds the
 * cursor, the selection and the texts: the mouse and the arrow keys write them through setCurrent
 * and setSelection. Each changed signal recomputes the scroll range, scrolls to a cursor the
 * program moved and repaints. Every key goes first to onKeyDown; printable Latin-1 characters then
 * go to onKeyPress, and onMouseUp hears the end of a press that began on a non-fixed cell.
 */
#include "ui/PatternGridView.h"

#include "common/GridModel.h"
#include "ui/Colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace dt {

PatternGridView::PatternGridView(GridModel& model, int cellWidth, int cellHeight, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), cellWidth_(cellWidth), cellHeight_(cellHeight)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // The bar's value counts scrolled rows, not pixels.
    verticalScrollBar()->setSingleStep(1);
    // A narrow serif: a kit instrument's ten letters and its level bracket
    // fit a cell whole.
    QFont font(QStringLiteral("DejaVu Serif Condensed"));
    font.setStyleHint(QFont::Serif);
    font.setStretch(QFont::Condensed);
    font.setPixelSize(8);
    setFont(font);
    connect(&model_, &GridModel::changed, this, [this] {
        updateScrollRange();
        // A cursor moved by the program (a cell jump, a shorter pattern)
        // is brought into view like one moved by the keys.
        if (model_.row() != cursorRow_) {
            cursorRow_ = model_.row();
            ensureCurrentVisible();
        }
        viewport()->update();
    });
    connect(&model_, &GridModel::focusRequested, this, [this] { setFocus(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
    updateScrollRange();
}

int PatternGridView::firstScrolledRow() const
{
    // The model row shown at the top of the scrolled part; e.g. with 1 fixed row and the bar at 3,
    // row 4.
    return model_.fixedRows() + verticalScrollBar()->value();
}

void PatternGridView::updateScrollRange()
{
    // Each row takes cellHeight_ plus a 1-pixel gap; e.g. 16-pixel cells, 1 fixed row and an
    // 85-pixel viewport give (85 - 17) / 17 = 4 visible rows.
    const int fixedHeight = model_.fixedRows() * (cellHeight_ + 1);
    // At least one row counts as visible, so the page step is never zero, even when the viewport
    // is shorter than a row.
    const int visibleRows = std::max(1, (viewport()->height() - fixedHeight) / (cellHeight_ + 1));
    const int scrolledRows = model_.rowCount() - model_.fixedRows();
    // The maximum lets the last row reach the bottom; e.g. 20 scrolled rows with 4 visible give 0
    // to 16.
    verticalScrollBar()->setRange(0, std::max(0, scrolledRows - visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
}

QRect PatternGridView::cellRect(int column, int row) const
{
    const int x = column * (cellWidth_ + 1);
    int y;
    if (row < model_.fixedRows())
        y = row * (cellHeight_ + 1);
    else
        y = (model_.fixedRows() + row - firstScrolledRow()) * (cellHeight_ + 1);
    return QRect(x, y, cellWidth_, cellHeight_);
}

QPoint PatternGridView::cellAt(const QPoint& point) const
{
    const int column = point.x() / (cellWidth_ + 1);
    int row = point.y() / (cellHeight_ + 1);
    // The inverse of cellRect: screen rows below the fixed ones map into the scrolled rows.
    if (row >= model_.fixedRows())
        row = row - model_.fixedRows() + firstScrolledRow();
    // Anything off the grid gives (-1, -1), which the mouse handlers treat as no cell.
    if (column < 0 || column >= model_.colCount() || row < 0 || row >= model_.rowCount())
        return {-1, -1};
    return {column, row};
}

void PatternGridView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QColor background = colorFromValue(model_.color());
    const QColor text = colorFromValue(model_.fontColor());
    const QColor fixed = palette().color(QPalette::Button);
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    painter.setFont(font());
    const auto& selection = model_.selection();
    auto drawCell = [&](int column, int row) {
        const QRect r = cellRect(column, row);
        const bool isFixed = column < model_.fixedCols() || row < model_.fixedRows();
        // Fixed cells never show as selected, whatever the selection covers.
        const bool selected = !isFixed && column >= selection.left && column <= selection.right && row >= selection.top
            && row <= selection.bottom;
        // A grey fill one pixel larger than the cell leaves a grey line in the gap to the next
        // cell.
        painter.fillRect(r.adjusted(0, 0, 1, 1), QColor(128, 128, 128));
        painter.fillRect(r, isFixed ? fixed : (selected ? palette().color(QPalette::Highlight) : background));
        painter.setPen(isFixed ? palette().color(QPalette::ButtonText)
                               : (selected ? palette().color(QPalette::HighlightedText) : text));
        // Texts are the model's 8-bit strings, read as Latin-1, with 2 pixels of padding on the
        // left.
        painter.drawText(r.adjusted(2, 0, -1, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromLatin1(model_.cell(column, row).c_str()));
        // The dotted cursor frame shows only while the grid has the focus.
        if (!isFixed && column == model_.col() && row == model_.row() && hasFocus()) {
            painter.setPen(QPen(text, 1, Qt::DotLine));
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
    };
    const int visibleEnd = model_.rowCount();
    for (int row = firstScrolledRow(); row < visibleEnd; ++row) {
        // Drawing stops at the first row that starts below the viewport.
        if (cellRect(0, row).top() > viewport()->height())
            break;
        for (int column = 0; column < model_.colCount(); ++column)
            drawCell(column, row);
    }
    // min keeps a grid with fewer rows than fixed rows in range.
    for (int row = 0; row < std::min(model_.fixedRows(), model_.rowCount()); ++row)
        for (int column = 0; column < model_.colCount(); ++column)
            drawCell(column, row);
}

void PatternGridView::mousePressEvent(QMouseEvent* event)
{
    // Focus comes first, so a click on a fixed cell or outside the grid still gives the grid the
    // keys.
    setFocus();
    const QPoint cell = cellAt(event->position().toPoint());
    // Fixed cells, and points off the grid given as (-1, -1), neither move the cursor nor start a
    // selection.
    if (cell.x() < model_.fixedCols() || cell.y() < model_.fixedRows())
        return;
    model_.setCurrent(cell.x(), cell.y());
    anchor_ = cell;
    // Only the left button drags a selection; any other button just moves the cursor.
    selecting_ = event->button() == Qt::LeftButton;
}

void PatternGridView::mouseMoveEvent(QMouseEvent* event)
{
    if (!selecting_)
        return;
    QPoint cell = cellAt(event->position().toPoint());
    // A drag that leaves the grid keeps the last selection.
    if (cell.x() < 0)
        return;
    // A drag over the fixed headers is held to the first scrolling column or row.
    cell.setX(std::max(cell.x(), model_.fixedCols()));
    cell.setY(std::max(cell.y(), model_.fixedRows()));
    // The rectangle is normalised, so dragging up or left from the anchor works; e.g. anchor (3,
    // 5) and cell (1, 7) give left 1, top 5, right 3, bottom 7.
    model_.setSelection({std::min(anchor_.x(), cell.x()), std::min(anchor_.y(), cell.y()),
                         std::max(anchor_.x(), cell.x()), std::max(anchor_.y(), cell.y())});
}

void PatternGridView::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before clearing: the callback runs only when the press set an anchor on a cell.
    const bool wasOnCell = anchor_.x() >= 0;
    selecting_ = false;
    anchor_ = {-1, -1};
    if (wasOnCell && onMouseUp)
        onMouseUp(event->button());
}

void PatternGridView::keyPressEvent(QKeyEvent* event)
{
    // A callback that returns true takes the key whole, so no cursor move follows.
    if (onKeyDown && onKeyDown(event->key()))
        return;
    int column = model_.col();
    int row = model_.row();
    switch (event->key()) {
    case Qt::Key_Left:
        // Left, Right, Up and Down are held within the non-fixed columns and rows.
        column = std::max(model_.fixedCols(), column - 1);
        break;
    case Qt::Key_Right:
        column = std::min(model_.colCount() - 1, column + 1);
        break;
    case Qt::Key_Up:
        row = std::max(model_.fixedRows(), row - 1);
        break;
    case Qt::Key_Down:
        row = std::min(model_.rowCount() - 1, row + 1);
        break;
    case Qt::Key_PageUp:
        // Page keys move by the visible row count; e.g. from row 2, with 1 fixed row and a page of
        // 4, Page Up stops at row 1.
        row = std::max(model_.fixedRows(), row - verticalScrollBar()->pageStep());
        break;
    case Qt::Key_PageDown:
        row = std::min(model_.rowCount() - 1, row + verticalScrollBar()->pageStep());
        break;
    case Qt::Key_Home:
        row = model_.fixedRows();
        break;
    case Qt::Key_End:
        row = model_.rowCount() - 1;
        break;
    default: {
        const QString text = event->text();
        // Only a single character within Latin-1 goes on, as the byte the program's strings hold;
        // any other key is dropped.
        if (text.size() == 1 && text[0].unicode() < 256 && onKeyPress)
            onKeyPress(static_cast<char>(text[0].unicode()));
        return;
    }
    }
    model_.setCurrent(column, row);
    // Scrolls so that the new cursor row lies inside the page.
    ensureCurrentVisible();
}

void PatternGridView::ensureCurrentVisible()
{
    const int row = model_.row();
    auto* bar = verticalScrollBar();
    // The cursor's place among the scrolled rows; e.g. with a page of 4, the bar at 3 and 1 fixed
    // row, row 9 gives offset 8, which is at least 3 + 4, so the bar moves to 5 and rows 6 to 9
    // show.
    const int offset = row - model_.fixedRows();
    if (offset < bar->value())
        bar->setValue(offset);
    else if (offset >= bar->value() + bar->pageStep())
        bar->setValue(offset - bar->pageStep() + 1);
}

void PatternGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new height changes how many rows fit, and with it the range and the page step.
    updateScrollRange();
}

} // namespace dt
