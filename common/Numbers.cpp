/*
 * Rounds doubles half to even and parses integer texts; parseInt does the single scan, and a
 * failed scan becomes an EConvertError in strToInt or the fallback in strToIntDef.
 */
#include "common/Numbers.h"

#include "common/Errors.h"

#include <cfenv>
#include <cmath>
#include <optional>

namespace dt {

int64_t roundHalfEven(double value)
{
    // nearbyint honours the current rounding mode, which the program never
    // changes from round-to-nearest-even.
    return static_cast<int64_t>(std::nearbyint(value));
}

int roundHalfEvenInt(double value)
{
    return static_cast<int>(roundHalfEven(value));
}

namespace {

// Only blanks and tabs are skipped, and only before the number. Any other character, trailing
// blanks included, or no digits after the sign or prefix, gives no value.
std::optional<int32_t> parseInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Stopping once the magnitude passes 2^32 keeps a long digit string from overflowing the
        // 64-bit accumulator.
        if (magnitude > 0x100000000LL)
            return std::nullopt;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (base == 10 && (value < INT32_MIN || value > INT32_MAX))
        return std::nullopt;
    if (base == 16 && magnitude > 0xFFFFFFFFLL)
        return std::nullopt;
    // Hex keeps all 32 bits and wraps, so "$FFFFFFFF" and "-$1" both give -1, while decimal must
    // already lie in the int32 range.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

} // namespace

int32_t strToInt(const std::string& text)
{
    if (const auto value = parseInt(text))
        return *value;
    throw EConvertError("'" + text + "' is not a valid integer value");
}

int32_t strToIntDef(const std::string& text, int32_t fallback)
{
    return parseInt(text).value_or(fallback);
}

std::string intToStr(int64_t value)
{
    return std::to_string(value);
}

} // namespace dt
