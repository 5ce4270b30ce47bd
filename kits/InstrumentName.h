#pragma once

#include <cstddef>
#include <string>

namespace dt {

// The characters a kit sound's name holds.
constexpr size_t kInstrumentNameLength = 10;

// The name a kit item stores for a bare name: cut or padded with blanks to
// kInstrumentNameLength, then the level brackets "[ ]".
std::string storedInstrumentName(const std::string& bare);

// The name a kit item shows: the stored name without its last three
// characters ("[ ]"), blanks trimmed.
std::string bareInstrumentName(const std::string& stored);

} // namespace dt
