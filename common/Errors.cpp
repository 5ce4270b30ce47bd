/*
 * Fills a value into a message pattern by replacing only the first "%s"; a pattern without one
 * comes back unchanged.
 */
#include "common/Errors.h"

namespace dt {

std::string formatMessage(const std::string& pattern, const std::string& value)
{
    const auto at = pattern.find("%s");
    if (at == std::string::npos)
        return pattern;
    return pattern.substr(0, at) + value + pattern.substr(at + 2);
}

} // namespace dt
