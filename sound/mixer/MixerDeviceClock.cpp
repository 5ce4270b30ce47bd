#include "sound/mixer/MixerDeviceClock.h"

#include <algorithm>
#include <limits>

namespace dt::mixer_detail {
namespace {

// Once held, the line moves this share of its distance from the early edge
// per pull, and never more than kMaxCreepNs: at 1024-frame periods that is
// under 0.06 ms between hits 120 ms apart.  The rate follows with the gain
// that makes the loop critically damped, fed only with the part of the
// distance the creep can take up, so that a large offset does not wind it
// up.
constexpr double kPhaseGain = 1.0 / 64;
constexpr double kRateGain = kPhaseGain * kPhaseGain / 4;
constexpr double kMaxCreepNs = 10e3;
constexpr double kLinearNs = kMaxCreepNs / kPhaseGain;
constexpr double kMaxRateStepShare = 5e-5;

// A line this far ahead of the early edge would soon place starts in frames
// already played: it jumps to the edge.  One behind it (the device's output
// slipped, and is heard that much later) only creeps back, since a jump
// would be heard as a second slip; but one far behind all of the last few
// callbacks means the device stalled: the line is set again from them.
constexpr double kEarlyJumpNs = 3e6;
constexpr double kLateResyncNs = 15e6;
constexpr uint32_t kStallNotes = 4;

// A line set again may jump to the early edge of this many callbacks even
// when starts are placed on it: fewer do not yet show where the edge is.
constexpr uint32_t kSettlingNotes = 8;

} // namespace

DeviceClock::DeviceClock(uint32_t outputRate) : nominalNsPerFrame_(1e9 / outputRate)
{
}

double DeviceClock::lineNs(uint64_t frames) const
{
    return anchorNs_ + (static_cast<double>(frames) - static_cast<double>(anchorFrames_)) * nsPerFrame_;
}

double DeviceClock::frameAt(int64_t stampNs) const
{
    return static_cast<double>(anchorFrames_) + (static_cast<double>(stampNs - epochNs_) - anchorNs_) / nsPerFrame_;
}

void DeviceClock::restart(int64_t nowNs, uint64_t frames)
{
    if (!started_) {
        started_ = true;
        epochNs_ = nowNs;
        nsPerFrame_ = nominalNsPerFrame_;
    }
    anchorNs_ = static_cast<double>(nowNs - epochNs_);
    anchorFrames_ = frames;
    notes_[0] = {frames, nowNs};
    noteCount_ = 1;
    nextNote_ = 1;
    held_ = false;
    lastNs_ = nowNs;
}

void DeviceClock::note(int64_t nowNs, uint64_t frames)
{
    // The first pull, or a clock standing still between pulls (offline use):
    // the line goes through this pull as it is.
    if (!started_ || nowNs <= lastNs_) {
        restart(nowNs, frames);
        return;
    }
    const uint64_t previousFrames = notes_[(nextNote_ + kNotes - 1) % kNotes].frames;
    lastNs_ = nowNs;
    notes_[nextNote_] = {frames, nowNs};
    nextNote_ = (nextNote_ + 1) % kNotes;
    noteCount_ = std::min(noteCount_ + 1, kNotes);

    // How late each recent callback came against the line: the early edge
    // is the least of them.
    double edge = std::numeric_limits<double>::max();
    double latest = std::numeric_limits<double>::max();
    for (uint32_t k = 0; k < noteCount_; ++k) {
        const Note& n = notes_[(nextNote_ + kNotes - 1 - k) % kNotes];
        const double late = static_cast<double>(n.ns - epochNs_) - lineNs(n.frames);
        edge = std::min(edge, late);
        if (k < kStallNotes)
            latest = std::min(latest, late);
    }
    if (noteCount_ >= kStallNotes && latest > kLateResyncNs) {
        restart(nowNs, frames);
        return;
    }

    double shift = edge;
    const bool creep = held_ && noteCount_ >= kSettlingNotes && edge > -kEarlyJumpNs;
    if (creep)
        shift = std::clamp(kPhaseGain * edge, -kMaxCreepNs, kMaxCreepNs);
    const double here = lineNs(frames);
    if (frames > previousFrames) {
        const double step =
            kRateGain * std::clamp(edge, -kLinearNs, kLinearNs) / static_cast<double>(frames - previousFrames);
        nsPerFrame_ = std::clamp(
            nsPerFrame_
                + std::clamp(step, -kMaxRateStepShare * nominalNsPerFrame_, kMaxRateStepShare * nominalNsPerFrame_),
            nominalNsPerFrame_ * 0.9, nominalNsPerFrame_ * 1.1);
    }
    anchorNs_ = here + shift;
    anchorFrames_ = frames;
}

} // namespace dt::mixer_detail
