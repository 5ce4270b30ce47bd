#pragma once

#include "music/Timeline.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dt {

class MidiOutPort;
class MixerBuffer;
class SoundMixer;
class TAudioStream;

// What playback sounds a step's hits with, from the transport's thread: the
// kit's sounds as voices of the mixer of their own (duplicates of each
// sound's buffer, made as overlapping hits need them), and the sample slots'
// streams.  Made on the GUI thread from the kit as it is, and made again when
// the kit changes; a voice pool passes on to the next one while its sound
// stays the same.
class PlaybackVoices {
public:
    static constexpr uint32_t kSlots = 32;
    // Overlapping hits of one sound beyond this cut the one started longest
    // ago.
    static constexpr size_t kVoicesPerSound = 16;

    struct KitSound {
        std::shared_ptr<MixerBuffer> sound; // null: the item has no sound
        int32_t pan = 0;
        int32_t frequency = 0;
        // Its General MIDI note (render/DrumNoteMap.h), for the MIDI output.
        uint8_t note = 0;
        bool operator==(const KitSound& other) const = default;
    };
    using Slots = std::array<TAudioStream*, kSlots + 1>; // 1 .. 32

    // live: the hits go to the mixer's live queue (FrameScope), as pads
    // played a moment ahead do.
    PlaybackVoices(std::shared_ptr<SoundMixer> mixer, std::vector<KitSound> kit, const Slots& streams,
                   const PlaybackVoices* previous, bool live = false);
    ~PlaybackVoices();
    PlaybackVoices(const PlaybackVoices&) = delete;
    PlaybackVoices& operator=(const PlaybackVoices&) = delete;

    bool sameAs(const std::vector<KitSound>& kit, const Slots& streams) const
    {
        return kit == kit_ && streams == streams_;
    }

    // Transport's thread: starts the hits at the output frame.  A kit hit
    // that cannot sound stays silent (the windows say why, as they follow
    // the step); a slot that cannot play adds its message to failures.
    // Each hit that sounds goes to midi (when given) at the same frame, with
    // the velocity its level maps to (app/MidiPads.h).
    void play(std::span<const music::Hit> hits, int64_t frame, std::vector<std::string>& failures,
              MidiOutPort* midi = nullptr) const;
    // A sample slot's note.
    static uint8_t slotNote(int slot);

private:
    struct Pool {
        // In the order they were started, the longest ago first.
        std::vector<std::shared_ptr<MixerBuffer>> voices;
    };

    bool playKit(const music::Hit& hit, int64_t frame) const;
    bool playSlot(int slot, int64_t frame, std::vector<std::string>& failures) const;
    std::shared_ptr<MixerBuffer> voiceFor(size_t sound, int64_t frame) const;

    std::shared_ptr<SoundMixer> mixer_;
    std::vector<KitSound> kit_;
    Slots streams_;
    std::vector<std::shared_ptr<Pool>> pools_;
    bool live_ = false;
};

} // namespace dt
