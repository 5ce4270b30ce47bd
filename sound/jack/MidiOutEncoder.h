#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace dt {

// One hit the program sounds in a period: its frame within the period,
// its General MIDI note and velocity (app/MidiPads.h's map).
struct MidiOutHit {
    uint32_t frame = 0;
    uint8_t note = 0;
    uint8_t velocity = 0;
};

// Turns the hits and the transport of each period into MIDI messages at
// their exact frames, for a JACK MIDI output port:
//
// - a note-on per hit on the channel (10 unless set), its note-off
//   kNoteOffMs later (sooner when the same note comes again: its note-off
//   then goes just before the new note-on);
// - while the transport runs, MIDI clock at 24 ticks per quarter note, a
//   quarter note being four steps (6 ticks a step), the first tick on the
//   frame of Start; Song Position Pointer and Start when it starts; each
//   step the transport reports puts a tick on its frame and spaces the
//   step's ticks by its length, so a tempo change moves the clock at the
//   step where it takes effect and no rounding builds up;
// - Stop, and allNotesOff() (a kit change, leaving the program): note-offs
//   for every sounding note, then All Notes Off.
//
// Audio thread: period() and the transport calls are made from the one
// thread that writes the port (JACK's process callback), between periods
// for the transport calls.  Nothing allocates; a message that does not fit
// the period's room (kMaxMessages) is dropped, never a note-off.
class MidiOutEncoder {
public:
    static constexpr uint32_t kNoteOffMs = 50;
    static constexpr int kDrumChannel = 10;
    static constexpr uint32_t kClocksPerStep = 6;
    static constexpr size_t kMaxSounding = 128;
    static constexpr size_t kMaxMessages = 512;

    struct Message {
        uint32_t frame = 0;
        std::array<uint8_t, 3> bytes{};
        uint8_t size = 0;
    };
    MidiOutEncoder(uint32_t rate, int channel = kDrumChannel);

    // The transport starts at frame (within the next period) from step
    // `step` of the song (0 for the start): Song Position Pointer, Start,
    // and the first clock tick there.  framesPerStep: the tempo.
    void start(uint32_t frame, uint32_t step, double framesPerStep);
    // A step begins at frame (within the next period) and lasts
    // framesPerStep: a tick there, and the step's ticks spaced by its
    // length.  Steps of one period come in frame order.
    void step(uint32_t frame, double framesPerStep);
    // Notes from now on go out on this channel (1 .. 16); the notes that
    // sound on the old one end at the next period's start, with its All
    // Notes Off.
    void setChannel(int channel);
    int channel() const { return channel_ + 1; }
    // Stop at frame of the next period, and note-offs for what sounds.
    void stop(uint32_t frame);
    // Note-offs for what sounds and All Notes Off, at frame of the next
    // period.
    void allNotesOff(uint32_t frame);

    // One period of `frames`: the hits it sounds (in frame order) go out
    // with the transport's messages and the note-offs due.  Returns the
    // period's messages, in frame order, valid until the next call.
    struct Messages {
        const Message* first;
        size_t count;
        const Message* begin() const { return first; }
        const Message* end() const { return first + count; }
    };
    Messages period(uint32_t frames, const MidiOutHit* hits, size_t count);

    bool running() const { return running_ && stopAt_ == kNoRelease; }

private:
    void add(uint32_t frame, uint8_t a, uint8_t b, uint8_t c, uint8_t size, bool essential = false);
    void queue(uint32_t frame, uint8_t a, uint8_t b, uint8_t c, uint8_t size);
    void releaseAll(uint32_t frame) { releaseAt_ = std::min(releaseAt_, frame); }

    struct Sounding {
        uint8_t note = 0;
        uint8_t channel = 0;
        uint64_t startFrame = 0;
        uint64_t endFrame = 0;
    };
    static constexpr uint32_t kNoRelease = UINT32_MAX;

    static constexpr size_t kMaxSteps = 64;
    struct StepMark {
        uint32_t frame = 0;
        double framesPerStep = 0.0;
    };
    void clockUntil(uint64_t end);

    const uint32_t noteOffFrames_;
    uint8_t channel_;
    uint64_t periodStart_ = 0;
    bool running_ = false;
    double framesPerStep_ = 0.0;
    double nextClock_ = 0.0; // absolute frame of the next clock tick
    std::array<Sounding, kMaxSounding> sounding_{};
    size_t soundingCount_ = 0;
    std::array<Message, kMaxMessages> messages_{};
    size_t messageCount_ = 0;
    // Messages a transport call queued for the next period.
    std::array<Message, 2 * kMaxSounding + 4> pending_{};
    size_t pendingCount_ = 0;
    // Where in the next period a stop or All Notes Off ends the notes that
    // sound there; kNoRelease for none.
    uint32_t releaseAt_ = kNoRelease;
    uint32_t stopAt_ = kNoRelease;
    uint32_t allNotesOffAt_ = kNoRelease;
    uint8_t allNotesOffChannel_ = 0;
    // Steps reported for the next period.
    std::array<StepMark, kMaxSteps> steps_{};
    size_t stepCount_ = 0;
};

} // namespace dt
