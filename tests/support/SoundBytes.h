#pragma once

#include <cstdint>
#include <vector>

namespace dt {
class TWave;
}

namespace dt::test {

// 16-bit samples as the bytes of a sound buffer or a WAV data chunk hold
// them: little-endian, in the order given.
std::vector<uint8_t> samples16(const std::vector<int16_t>& samples);

// The bytes of a WAV file holding the image, as the program writes it.
std::vector<uint8_t> wavBytes(const TWave& wave);

} // namespace dt::test
