/*
 * Helpers for pattern files: reading a pattern's length from the file's lines, checking that a
 * pattern name can be a file name, building the .pat path and turning a sample file name into a
 * slot caption.
 */
#include "library/PatternFile.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"

namespace dt {

namespace patternfile {

const std::string& line(const std::vector<std::string>& lines, size_t index)
{
    // An index past the end throws an Exception naming that index.
    if (index >= lines.size())
        throw Exception("List index out of bounds (" + intToStr(static_cast<int64_t>(index)) + ")");
    return lines[index];
}

int length(const std::vector<std::string>& lines)
{
    // The length is on the file's third line; values outside 1..MaxLength throw EConvertError.
    const int n = strToInt(line(lines, 2));
    if (n < 1 || n > MaxLength)
        throw EConvertError("Pattern length " + intToStr(n) + " is outside 1 to 64 steps");
    return n;
}

} // namespace patternfile

void checkPatternName(const std::string& name)
{
    // The three-character set holds '/', '\' and a NUL byte, so a name with any of them is
    // refused, as is a name holding "..".
    const bool unsafe = name.empty() || name == "." || name.find("..") != std::string::npos
        || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos;
    if (unsafe)
        throw EInvalidName("The pattern name \"" + name
                           + "\" cannot be a file name: use a name without \"/\", \"\\\" or \"..\"");
}

std::string patternFilePath(const std::string& folder, const std::string& name)
{
    checkPatternName(name);
    // The library lists "*.pat" in any letter case, so a listed "Loud" may
    // be "Loud.PAT" on disk: an existing file of another case is that file.
    return resolveCaseInsensitive(joinPath(folder, name + ".pat"));
}

std::string slotCaption(const std::string& fileName)
{
    std::string name = fileNamePart(fileName);
    // The last four characters are dropped and the rest is cut to 8: "Snare Hit.wav" gives "Snare
    // Hi", and a name of four characters or fewer gives "".
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    return name.substr(0, 8);
}

bool isBlankSlotFile(const std::string& fileName)
{
    // The file name part must match exactly, letter case included.
    return fileNamePart(fileName) == "Blank.wav";
}

} // namespace dt
