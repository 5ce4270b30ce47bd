#pragma once

#include <string>
#include <vector>

namespace dt {

class TWaveCollection;

// The kit's pans in the working folder's settings file, Panning.dat: line
// N (1 .. 16) pans the kit's Nth sound, found by its name.  Positions the
// kit does not have (a kit of fewer than 16 sounds) keep their line in the
// file but give no sound a pan.  A line that is missing or not a number
// fails with the conversion error "'%s' is not a valid integer value".
void applyPanningLines(TWaveCollection& kit, const std::vector<std::string>& lines);

} // namespace dt
