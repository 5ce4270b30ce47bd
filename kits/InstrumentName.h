#pragma once

#include <string>

namespace dt {

// The name a kit item shows: the stored name without its last three
// characters ("[ ]"), blanks trimmed.
std::string bareInstrumentName(const std::string& stored);

} // namespace dt
