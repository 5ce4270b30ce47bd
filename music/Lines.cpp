/*
 * Bounds-checked line access; for example, index 5 of five lines throws Exception naming 5.
 */
#include "music/Lines.h"

#include "common/Errors.h"
#include "common/Numbers.h"

namespace dt::music {

const std::string& lineAt(const std::vector<std::string>& lines, size_t index)
{
    if (index >= lines.size())
        throw Exception("List index out of bounds (" + intToStr(static_cast<int64_t>(index)) + ")");
    return lines[index];
}

} // namespace dt::music
