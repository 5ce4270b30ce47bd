#pragma once

#include "music/Timeline.h"
#include "sound/jack/JackOutput.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace dt {

class PlaybackVoices;

// Plays the pads of the MIDI input on a thread of its own, woken by the
// period that brought them, so that the windows' work never makes a pad
// miss its frame: each note-on starts its hit kPadDelayPeriods after the
// note's own frame, on the mixer's live queue.  Every message taken (the
// pads too) is then handed on, still on that thread.
class PadPlayer {
public:
    // What the pads play, as the windows last made it.
    struct Kit {
        std::shared_ptr<const PlaybackVoices> voices;
        // The hit each note plays (its level from the velocity), if any.
        std::array<std::optional<music::Hit>, 128> notes{};
        int channelFilter = 0; // 1 .. 16, 0 for all
    };
    using HandOn = std::function<void(const JackOutput::MidiInEvent&)>;

    PadPlayer(JackOutput& input, HandOn handOn);
    ~PadPlayer();
    PadPlayer(const PadPlayer&) = delete;
    PadPlayer& operator=(const PadPlayer&) = delete;

    void publish(std::shared_ptr<const Kit> kit);
    // The kit published last.
    std::shared_ptr<const Kit> kit() const;

private:
    void run();
    void play(const Kit& kit, const JackOutput::MidiInEvent& event) const;

    JackOutput& input_;
    const HandOn handOn_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Kit> kit_;
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

} // namespace dt
