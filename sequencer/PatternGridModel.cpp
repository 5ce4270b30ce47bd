/*
 * Presents a music::Pattern as a grid of texts. Row 0 holds the header, row 1 the channel
 * captions, and each later row one step, with column 0 as its label. Both reading and writing go
 * through the same coordinate dispatch, so the grid and the pattern always agree on where each
 * text lives. The model forwards edits into the pattern it refers to, and emits changed only when
 * a text actually differs.
 */
#include "sequencer/PatternGridModel.h"

namespace dt {

namespace {

constexpr int kHeaderRow = 0;
constexpr int kChannelRow = 1;
constexpr int kLabelColumn = 0;

bool inGrid(int column, int row)
{
    // The two extra rows are the header and the channel row.
    return column >= 0 && column < music::Pattern::kColumns && row >= 0 && row < music::Pattern::kStepRows + 2;
}

int stepOfRow(int row)
{
    // Rows before 2 never reach here. Row 2 gives step 1, and the last row, kStepRows + 1, gives
    // step kStepRows.
    return row - 1;
}

} // namespace

std::string patternGridText(const music::Pattern& pattern, int column, int row)
{
    if (!inGrid(column, row))
        return {};
    if (row == kHeaderRow)
        return pattern.headerText(column);
    if (row == kChannelRow)
        return pattern.channelText(column);
    if (column == kLabelColumn)
        return pattern.stepLabel(stepOfRow(row));
    return pattern.cell(stepOfRow(row), column).text();
}

void setPatternGridText(music::Pattern& pattern, int column, int row, const std::string& text)
{
    if (!inGrid(column, row))
        return;
    if (row == kHeaderRow)
        pattern.setHeaderText(column, text);
    else if (row == kChannelRow)
        pattern.setChannelText(column, text);
    else if (column == kLabelColumn)
        pattern.setStepLabel(stepOfRow(row), text);
    else
        pattern.setCell(stepOfRow(row), column, music::Cell::fromText(text));
}

music::Pattern blankGridPattern()
{
    music::Pattern pattern;
    for (int row = 0; row < music::Pattern::kStepRows + 2; ++row)
        for (int column = 0; column < music::Pattern::kColumns; ++column)
            setPatternGridText(pattern, column, row, {});
    return pattern;
}

PatternGridModel::PatternGridModel(music::Pattern& pattern, QObject* parent)
    : GridModel(music::Pattern::kColumns, music::Pattern::kStepRows + 2, parent), pattern_(pattern)
{
}

std::string PatternGridModel::cell(int column, int row) const
{
    return patternGridText(pattern_, column, row);
}

void PatternGridModel::setCell(int column, int row, const std::string& text)
{
    // Writing the text already shown does nothing, so views are not redrawn for it.
    if (!inGrid(column, row) || patternGridText(pattern_, column, row) == text)
        return;
    setPatternGridText(pattern_, column, row, text);
    emit changed();
}

} // namespace dt
