#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace dt::test {

// The bytes this process has read through read() and its kin so far, as
// Linux counts them (rchar in /proc/self/io); -1 where that is not known.
// The difference around a call tells whether it read a whole file or only
// a header.
inline int64_t bytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

} // namespace dt::test
