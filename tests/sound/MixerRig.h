#pragma once

#include "SoundBytes.h"

#include "sound/mixer/Mixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace dt::test {

// An offline mixer on a manual clock that keeps in step with the frames
// pulled: before each pull the clock shows the time of the pull's first
// frame, as a device callback would.  Everything pulled is kept in out.
struct MixerRig {
    ManualClock clock;
    SoundMixer mixer{clock.function()};
    std::chrono::steady_clock::time_point start = clock.now();
    std::vector<int16_t> out;

    std::chrono::steady_clock::time_point timeOfFrame(double frame) const
    {
        return start + std::chrono::nanoseconds(std::llround(frame * 1e9 / SoundMixer::kOutputRate));
    }

    uint64_t frames() const { return out.size() / 2; }

    void pull(size_t count)
    {
        clock.set(timeOfFrame(static_cast<double>(frames())));
        const size_t at = out.size();
        out.resize(at + 2 * count);
        mixer.render(out.data() + at, count);
    }

    // Pulls until at least `until` frames exist, chunk frames at a time.
    void pullUntil(uint64_t until, size_t chunk = 1024)
    {
        while (frames() < until)
            pull(chunk);
    }

    // Sets the clock to a moment between two pulls, for a stamped call.
    void at(double frame) { clock.set(timeOfFrame(frame)); }

    int16_t left(uint64_t frame) const { return out[2 * frame]; }
    int16_t right(uint64_t frame) const { return out[2 * frame + 1]; }

    // The first frame at or after from where either channel is not silent;
    // -1 when there is none.
    int64_t onset(uint64_t from = 0) const
    {
        for (uint64_t f = from; f < frames(); ++f)
            if (left(f) != 0 || right(f) != 0)
                return static_cast<int64_t>(f);
        return -1;
    }

    // Frames from `from` until the first silent frame.
    uint64_t soundingRun(uint64_t from) const
    {
        uint64_t f = from;
        while (f < frames() && (left(f) != 0 || right(f) != 0))
            ++f;
        return f - from;
    }
};

// A buffer holding the given bytes, filled through lock/unlock.
inline std::shared_ptr<MixerBuffer> makeBuffer(SoundMixer& mixer, const PcmFormat& format,
                                               const std::vector<uint8_t>& bytes,
                                               uint32_t flags = MixerFlags::ControlAll)
{
    MixResult result = MixOk;
    auto buffer = mixer.createBuffer(format, static_cast<uint32_t>(bytes.size()), flags, &result);
    EXPECT_EQ(result, MixOk);
    if (!buffer)
        return nullptr;
    void* region = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(buffer->lock(0, static_cast<uint32_t>(bytes.size()), &region, &size, nullptr, nullptr), MixOk);
    std::memcpy(region, bytes.data(), size);
    EXPECT_EQ(buffer->unlock(region, size), MixOk);
    return buffer;
}

// A 16-bit mono buffer at 44 100 Hz of `frames` copies of one value.
inline std::shared_ptr<MixerBuffer> makeConstant(SoundMixer& mixer, uint32_t frames, int16_t value,
                                                 uint32_t rate = 44100)
{
    return makeBuffer(mixer, PcmFormat::make(rate, 16, 1), samples16(std::vector<int16_t>(frames, value)));
}

} // namespace dt::test
