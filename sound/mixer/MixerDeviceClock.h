#pragma once

#include <array>
#include <cstdint>

namespace dt::mixer_detail {

// Where the output is in time: a line from steady-clock nanoseconds to
// output frames, fitted to the moments the device pulls its periods.
//
// Device callbacks come a few milliseconds early or late at random, and a
// start placed through a line that follows each callback would carry that
// jitter into the sound.  So the line rests on the early edge of the recent
// callbacks (the least delayed of them): until the first start is placed on
// it (and over its first few callbacks), it jumps there at once; from then
// on it only creeps towards it, a few microseconds per period, enough to
// follow a device clock that runs a little fast or slow, and far too little
// to be heard between two hits.  It jumps only when the edge comes well
// before it (starts would soon land in frames already played), and is set
// again when the device stalled.
//
// Audio thread only: MixerCore::render notes each pull and maps stamps.
class DeviceClock {
public:
    explicit DeviceClock(uint32_t outputRate);

    // A pull at nowNs (since the clock's epoch) with `frames` produced
    // before it.
    void note(int64_t nowNs, uint64_t frames);
    // The frame the line puts at stampNs.
    double frameAt(int64_t stampNs) const;
    // A start has been placed through the line: from now on it only creeps.
    void hold() { held_ = true; }
    bool held() const { return held_; }

private:
    static constexpr uint32_t kNotes = 32;

    struct Note {
        uint64_t frames = 0;
        int64_t ns = 0;
    };

    double lineNs(uint64_t frames) const;
    void restart(int64_t nowNs, uint64_t frames);

    std::array<Note, kNotes> notes_{};
    uint32_t noteCount_ = 0;
    uint32_t nextNote_ = 0;
    bool started_ = false;
    bool held_ = false;
    int64_t epochNs_ = 0;
    int64_t lastNs_ = 0;
    double anchorNs_ = 0.0;
    uint64_t anchorFrames_ = 0;
    double nsPerFrame_ = 0.0;
    double nominalNsPerFrame_;
};

} // namespace dt::mixer_detail
