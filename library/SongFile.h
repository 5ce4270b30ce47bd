#pragma once

#include "library/PatternFile.h"

#include <string>
#include <vector>

namespace dt {

// A song file (.sng): the play-list items, one a line, then for each of the
// 32 sample slotRecords "<*samN", its file name, its frequency, "//" and its pan.
// Readers also take slotRecords of three lines (no "//" and pan).
namespace songfile {

std::vector<std::string> write(const std::vector<std::string>& items, const std::vector<SlotRecord>& slotRecords);

} // namespace songfile

} // namespace dt
