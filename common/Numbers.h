#pragma once

#include <cstdint>
#include <string>

namespace dt {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4), the one rounding rule of the program.
int64_t roundHalfEven(double value);
int roundHalfEvenInt(double value);

// Converts a text to an integer the way the program always has: optional
// blanks before, an optional sign, decimal digits (or "$" and hex digits),
// nothing after, within 32 bits.  Anything else throws EConvertError with
// "'%s' is not a valid integer value".
int32_t strToInt(const std::string& text);

// Like strToInt, but a text that is not a number gives the fallback.
int32_t strToIntDef(const std::string& text, int32_t fallback);

std::string intToStr(int64_t value);

} // namespace dt
