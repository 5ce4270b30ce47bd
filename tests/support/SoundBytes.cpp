/*
 * Turns samples and wave images into the raw bytes that tests compare against.
 */
#include "SoundBytes.h"

#include "common/Stream.h"
#include "sound/Wave.h"

namespace dt::test {

std::vector<uint8_t> samples16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * samples.size());
    for (const int16_t sample : samples) {
        // The cast to unsigned keeps the two's-complement bits, so -2 (0xFFFE) gives FE and then
        // FF, low byte first.
        const auto value = static_cast<uint16_t>(sample);
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    return bytes;
}

std::vector<uint8_t> wavBytes(const TWave& wave)
{
    MemoryStream stream;
    wave.SaveToStream(stream);
    return stream.Bytes();
}

} // namespace dt::test
