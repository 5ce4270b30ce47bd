#pragma once

#include "SoundBytes.h"

#include "common/Forms.h"
#include "common/Window.h"
#include "sequencer/PlaybackTransport.h"
#include "sound/DXSound.h"
#include "sound/Wave.h"
#include "sound/mixer/Mixer.h"
#include "sound/mixer/SoundPlatform.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dt::test {

// A clock that shows what the test sets, also to the players' refill worker
// and a scheduler's thread, which read it while the test moves it.
class SharedManualClock {
public:
    using time_point = std::chrono::steady_clock::time_point;

    time_point now() const { return time_point(std::chrono::nanoseconds(now_->load())); }
    void set(time_point t) { now_->store(std::chrono::nanoseconds(t.time_since_epoch()).count()); }

    MixClock function() const
    {
        auto now = now_;
        return [now] { return time_point(std::chrono::nanoseconds(now->load())); };
    }

private:
    std::shared_ptr<std::atomic<int64_t>> now_ =
        std::make_shared<std::atomic<int64_t>>(std::chrono::nanoseconds(std::chrono::hours(1)).count());
};

// The sound platform switched to an offline mixer on a manual clock for the
// life of the object.  Before each pull the clock shows the time of the
// pull's first frame, as a device callback would; at() moves it to a frame
// so that a call made next is heard exactly the mixer's latency later.
struct OfflineSound {
    SharedManualClock clock;
    std::shared_ptr<SoundMixer> mixer = SoundPlatform::useOffline(clock.function());
    std::chrono::steady_clock::time_point start = clock.now();
    std::vector<int16_t> out;

    ~OfflineSound() { SoundPlatform::useDevice(); }

    std::chrono::steady_clock::time_point timeOfFrame(double frame) const
    {
        return start + std::chrono::nanoseconds(std::llround(frame * 1e9 / SoundMixer::kOutputRate));
    }

    uint64_t frames() const { return out.size() / 2; }
    uint32_t latency() const { return mixer->latencyFrames(); }

    // A playing transport plans on its own thread as the output is pulled;
    // a test pulls far faster than a device, so each pull waits for it.
    void pull(size_t count)
    {
        PlaybackTransport::settle(*mixer);
        clock.set(timeOfFrame(static_cast<double>(frames())));
        const size_t at = out.size();
        out.resize(at + 2 * count);
        mixer->render(out.data() + at, count);
    }

    void pullUntil(uint64_t until)
    {
        while (frames() < until)
            pull(1024);
    }

    // The clock at the end of what was pulled: calls made now are heard
    // latency() frames from here.
    void now() { clock.set(timeOfFrame(static_cast<double>(frames()))); }

    int16_t left(uint64_t frame) const { return out[2 * frame]; }
    int16_t right(uint64_t frame) const { return out[2 * frame + 1]; }
    bool silent(uint64_t frame) const { return left(frame) == 0 && right(frame) == 0; }

    int64_t onset(uint64_t from = 0) const
    {
        for (uint64_t f = from; f < frames(); ++f)
            if (!silent(f))
                return static_cast<int64_t>(f);
        return -1;
    }

    uint64_t soundingRun(uint64_t from) const
    {
        uint64_t f = from;
        while (f < frames() && !silent(f))
            ++f;
        return f - from;
    }

    int peakLeft(uint64_t from, uint64_t to) const
    {
        int peak = 0;
        for (uint64_t f = from; f < to && f < frames(); ++f)
            peak = std::max(peak, std::abs(int(left(f))));
        return peak;
    }
};

// A window to own sound devices: devices find their window through their
// owner chain.
struct OwnerWindow {
    Forms forms;
    TForm form{forms, "Owner", 100, 100, false};
};

// frames of one 16-bit mono value at rate.
inline TWave constantWave(int frames, int16_t value, uint32_t rate = 44100)
{
    TWave wave;
    wave.SetPCM(rate, 16, 1, samples16(std::vector<int16_t>(static_cast<size_t>(frames), value)));
    return wave;
}

// 16-bit mono frames 1, 2, 3 ... 32767, 1, 2 ...: every position near the
// start is recognisable and none is silent.
inline TWave rampWave(int frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(i % 32767 + 1);
    TWave wave;
    wave.SetPCM(44100, 16, 1, samples16(samples));
    return wave;
}

// A RIFF WAVE image with the given 16-byte format fields and data bytes.
inline std::vector<uint8_t> rawWav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                                   const std::vector<uint8_t>& data, uint32_t announcedData = 0)
{
    auto put16 = [](std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto put32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto tag4 = [](std::vector<uint8_t>& out, const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(t[i]));
    };
    std::vector<uint8_t> out;
    out.reserve(44 + data.size());
    tag4(out, "RIFF");
    put32(out, uint32_t(36 + data.size()));
    tag4(out, "WAVE");
    tag4(out, "fmt ");
    put32(out, 16);
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * blockAlign);
    put16(out, blockAlign);
    put16(out, bits);
    tag4(out, "data");
    put32(out, announcedData ? announcedData : uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace dt::test
