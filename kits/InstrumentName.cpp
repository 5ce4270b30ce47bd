/*
 * Converts between a sound's shown name and its stored form, which is the name cut or blank-padded
 * to kInstrumentNameLength with "[ ]" after it. For example, "Kick" becomes "Kick" plus six blanks
 * plus "[ ]", and back.
 */
#include "kits/InstrumentName.h"

namespace dt {

std::string storedInstrumentName(const std::string& bare)
{
    std::string name = bare.substr(0, kInstrumentNameLength);
    name.resize(kInstrumentNameLength, ' ');
    return name + "[ ]";
}

std::string bareInstrumentName(const std::string& stored)
{
    std::string name = stored.size() > 3 ? stored.substr(0, stored.size() - 3) : std::string();
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

} // namespace dt
