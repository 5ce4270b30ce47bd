#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dt::music {

// The line at index of a file read whole, or the line buffer's index error
// "List index out of bounds (N)" past its end: the error a file cut short
// gives.
const std::string& lineAt(const std::vector<std::string>& lines, size_t index);

} // namespace dt::music
