#pragma once

#include "music/Pattern.h"
#include "music/Song.h"
#include "music/Timeline.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace dt {

class MidiOutPort;
class PlaybackVoices;
class SoundMixer;

// Output frames from a start, a whole number of milliseconds at a time: at
// 44 100 frames a second 120 ms is 5292 frames, and 1 ms is 44.1 frames, so
// the tenths are carried and no error builds up (at 48 000, 1 ms is 48).
class BeatCount {
public:
    static constexpr int64_t kRate = 44100;
    explicit BeatCount(int64_t start = 0, int64_t rate = kRate) : start_(start), rate_(rate) { }
    int64_t frame() const { return start_ + thousandths_ / 1000; }
    void advance(int milliseconds) { thousandths_ += static_cast<int64_t>(milliseconds) * rate_; }

private:
    int64_t start_;
    int64_t rate_;
    int64_t thousandths_ = 0;
};

// Plays a pattern or a play list by counting the output's frames: each
// step's frame is the previous step's plus that step's interval, so the gaps
// are exact whatever the threads do.  A thread of its own decides each step
// kLookAheadFrames before its frame (when the output has been pulled that
// far): it takes the step's hits from what the GUI thread last published and
// queues them for the mixer at the step's frame.  Once the output has been
// pulled past a step, the step is reported to `follow` (on the transport's
// thread) for the windows to show.
//
// With a MIDI output set, each hit that sounds goes there too at its frame,
// and the clock follows the steps (MidiOutPort.h): Start at the first step,
// each step's frame and length as it is decided, Stop at the end or on
// stop().
//
// Without a mixer the frames are counted on the steady clock, and nothing is
// heard.
class PlaybackTransport {
public:
    // Two device periods of 1024 frames (46 ms): a step is queued one whole
    // period before the pull that mixes it, so the thread may wake that late
    // and no hit moves.
    static constexpr int64_t kLookAheadFrames = 2048;

    // A pattern's playback at this moment: the grid with the kit it names,
    // the interval the knob gives, and whether it repeats.
    struct PatternNow {
        music::Pattern pattern;
        music::Kit kit;
        int intervalMs = 120;
        bool repeat = false;
    };
    // A play list's playback at this moment: the switches it reads at an
    // entry's start and at its end, and the tempo changes made while it
    // plays (the knob with per-pattern speed), the latest of which spaces
    // the steps from the next one on, until the next entry starts.
    struct PlayListNow {
        bool repeat = false;
        bool globalSpeed = false;
        int globalTempo = music::Pattern::kStartTempo;
        uint64_t tempoChanges = 0;
        int changedIntervalMs = 120;
    };
    // A step the output has been pulled past.
    struct Sounded {
        uint64_t playback = 0; // which start it belongs to
        int64_t frame = 0;
        // Play lists: the step's index in the timeline played.
        size_t step = 0;
        // Play lists: the tempo its entry started at, on an entry's first
        // step; 0 otherwise.
        int entryTempo = 0;
        // Playback ends with this step (the repeat switches as they were
        // when it was decided).
        bool last = false;
        std::vector<std::string> failures;
    };
    // Receives the steps the output was pulled past since its last call,
    // oldest first: one call for the steps of a pull, so whoever shows them
    // is woken once for them.
    using Follow = std::function<void(std::vector<Sounded>)>;

    explicit PlaybackTransport(Follow follow);
    ~PlaybackTransport();
    PlaybackTransport(const PlaybackTransport&) = delete;
    PlaybackTransport& operator=(const PlaybackTransport&) = delete;

    // Starts a pattern: steps 1 .. length, the first one firstIntervalMs
    // after now.  The steps due within the look-ahead are queued before this
    // returns.  Returns the playback's number.
    uint64_t playPattern(std::shared_ptr<SoundMixer> mixer, int firstIntervalMs, int length,
                         std::shared_ptr<const PatternNow> now, std::shared_ptr<const PlaybackVoices> voices);
    // Starts a play list's steps, as the timeline spells them, each entry at
    // its own tempo unless global speed says otherwise.
    uint64_t playList(std::shared_ptr<SoundMixer> mixer, int firstIntervalMs, music::Timeline timeline,
                      std::shared_ptr<const PlayListNow> now, std::shared_ptr<const PlaybackVoices> voices);

    // What steps not yet queued will read.
    void publish(std::shared_ptr<const PatternNow> now);
    void publish(std::shared_ptr<const PlayListNow> now);
    void publish(std::shared_ptr<const PlaybackVoices> voices);

    // Where notes and clock go from now on (null: nowhere).  The one set
    // before is no longer called once this returns; if playback runs, it is
    // stopped there.
    void setMidiOut(MidiOutPort* out);

    // A note a preview sends with its sound.
    struct PreviewNote {
        uint8_t note = 0;
        uint8_t velocity = 0;
    };
    // A preview (a grid click): runs `play`, whose calls on mixer are placed
    // at one output frame, and sends the notes there.  The frame is the
    // mixer's latency after its last pull, and never before a frame already
    // placed on it, so that the mixer takes placed calls in frame order while
    // steps are queued ahead.  Returns the frame.
    int64_t preview(const std::shared_ptr<SoundMixer>& mixer, std::span<const PreviewNote> notes,
                    const std::function<void()>& play);

    // No step is queued after this, and the plays of those already queued
    // are taken back unheard; none is reported.
    void stop();
    bool playing() const;
    uint64_t playback() const;
    // The frame of the next step to decide.
    int64_t nextFrame() const;

    // For tests that pull an offline mixer themselves, before each pull:
    // waits until every playing transport on it has decided the steps that
    // the frames pulled so far bring within the look-ahead.
    static void settle(SoundMixer& mixer);

private:
    enum class Mode { Pattern, PlayList };
    struct Retired {
        std::shared_ptr<const PlaybackVoices> voices;
        int64_t after = 0;
    };

    // Starts counting from now, with setUp run under the lock for the kind of
    // playback, and decides what is due within the look-ahead.
    uint64_t start(std::shared_ptr<SoundMixer> mixer, int firstIntervalMs, std::shared_ptr<const PlaybackVoices> voices,
                   const std::function<void()>& setUp);
    void run();
    int64_t framesNow() const;
    void decideUntil(int64_t horizon);
    void notePlaced(const SoundMixer* mixer, int64_t frame);
    void retireVoices();
    // The output frame at which the thread next has something to do.
    int64_t nextWork() const;
    // Without a mixer: how long the thread may sleep before wakeAt.
    std::chrono::nanoseconds clockWait(int64_t wakeAt) const;
    void wakeThread();

    const Follow follow_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    bool quit_ = false;
    bool playing_ = false;
    uint64_t playback_ = 0;
    Mode mode_ = Mode::Pattern;
    std::shared_ptr<SoundMixer> mixer_;
    // The mixer whose pulls the thread sleeps on, while it does.
    std::shared_ptr<SoundMixer> waitingOn_;
    int64_t wallStartNs_ = 0;
    BeatCount count_;
    int64_t served_ = -1;
    int64_t lastQueued_ = -1;
    // The latest frame placed on placedOn_, by a step or a preview.
    const SoundMixer* placedOn_ = nullptr;
    int64_t lastPlaced_ = -1;

    MidiOutPort* midiOut_ = nullptr;
    // The next step decided is the playback's first.
    bool firstStep_ = false;

    std::shared_ptr<const PatternNow> pattern_;
    int length_ = 0;
    int row_ = 1;

    std::shared_ptr<const PlayListNow> list_;
    music::Timeline timeline_;
    size_t index_ = 0;
    int listIntervalMs_ = 0;
    uint64_t tempoChangesSeen_ = 0;

    std::shared_ptr<const PlaybackVoices> voices_;
    std::vector<Retired> retired_;
    std::deque<Sounded> queued_;
    std::vector<music::Hit> hits_;

    std::thread thread_;
};

} // namespace dt
