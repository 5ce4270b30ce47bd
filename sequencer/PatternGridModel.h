#pragma once

#include "common/GridModel.h"
#include "music/Pattern.h"

#include <string>

namespace dt {

// A pattern's texts by the main window's grid coordinates: row 0 the
// header, row 1 the channel captions, row n + 1 step n (column 0 its label,
// columns 1 .. 6 its cells).  Outside the grid a text is "" and writing it
// does nothing.
std::string patternGridText(const music::Pattern& pattern, int column, int row);
void setPatternGridText(music::Pattern& pattern, int column, int row, const std::string& text);
// A pattern whose every text is empty, as the grid is before start-up
// writes its header; tempo and loops are the start values.
music::Pattern blankGridPattern();

// The main window's grid as a view of its pattern: the texts it shows are
// made from the pattern, and every text written to it goes into the
// pattern.  Row count, current cell, selection and colours stay the grid's.
class PatternGridModel : public GridModel {
    Q_OBJECT
public:
    explicit PatternGridModel(music::Pattern& pattern, QObject* parent = nullptr);

    std::string cell(int column, int row) const override;
    void setCell(int column, int row, const std::string& text) override;

    // The pattern was changed as a whole: the grid shows it again.
    void patternReplaced() { emit changed(); }

private:
    music::Pattern& pattern_;
};

} // namespace dt
