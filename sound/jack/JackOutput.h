#pragma once

#include "sound/jack/MidiOutEncoder.h"
#include "sound/jack/MidiOutPort.h"
#include "sound/mixer/MixerRing.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

namespace dt {

class SoundMixer;

// The program as a JACK client: two audio ports ("out_left", "out_right")
// that play a SoundMixer, a MIDI input ("midi_in") and a MIDI output
// ("midi_out").  JACK's process thread pulls the mixer for each period, as
// SDL's audio thread does for the default output; it never allocates and
// never takes a lock.
//
// The mixer must run at the server's rate (sampleRate(), known once open()
// succeeds) and outlive the client.  When the server stops or drops the
// client, lost() turns true with the server's reason; the mixer is no
// longer pulled and close() releases what is left.
//
// The MIDI output (MidiOutPort) takes frames in the mixer's count: each
// period the process callback notes the server's frame at which the pull's
// first mixer frame plays, and puts each call on the frame of the period
// where its mixer frame is heard.  MidiOutEncoder makes the messages.
class JackOutput : public MidiOutPort {
public:
    static constexpr const char* kClientName = "Drumtide";

    // A short message (a note, a clock tick) the MIDI input received.
    struct MidiInEvent {
        std::array<uint8_t, 3> bytes{};
        uint8_t size = 0;
        // The server's frame the event carries, and that frame's moment on
        // the steady clock, which a mixer stamp takes.
        uint64_t frame = 0;
        int64_t timeNs = 0;
        // The mixer's output frame (as framesRendered() counts) that plays
        // at the event's frame, for a FrameScope; -1 while no mixer plays.
        int64_t mixerFrame = -1;
    };

    JackOutput();
    ~JackOutput() override;
    JackOutput(const JackOutput&) = delete;
    JackOutput& operator=(const JackOutput&) = delete;

    // Opens the client and its ports on the running server (it never starts
    // one).  False with errorText() when no server answers.
    bool open(const std::string& clientName = kClientName);
    // Starts pulling mixer; with connectToSystem the audio ports are joined
    // to the server's first two playback ports.
    bool start(std::shared_ptr<SoundMixer> mixer, bool connectToSystem);
    void close();

    bool isOpen() const { return client_ != nullptr; }
    uint32_t sampleRate() const { return sampleRate_; }
    // Frames per period, as the server last said.
    uint32_t periodFrames() const { return periodFrames_.load(std::memory_order_relaxed); }
    const std::string& errorText() const { return error_; }
    // The client's full name as the server knows it ("Drumtide", or
    // "Drumtide-01" when that was taken).
    std::string clientName() const;
    // The server stopped or dropped the client.
    bool lost() const { return lost_.load(std::memory_order_acquire); }
    std::string lostReason() const;
    uint64_t periodsPlayed() const { return periods_.load(std::memory_order_relaxed); }
    // The oldest MIDI input event not taken yet; one thread takes them.
    // Longer messages (system exclusive) are left out, and so are events
    // that came while kMidiInCapacity were waiting.
    bool takeMidiIn(MidiInEvent& event) { return midiInEvents_.pop(event); }
    // Waits until a period brought MIDI input events (some may have been
    // taken already) or the time is up.
    bool waitMidiIn(std::chrono::milliseconds timeout) { return midiInCame_.try_acquire_for(timeout); }
    // Ends a wait at once.
    void wakeMidiInWaiter() { midiInCame_.release(); }
    // Gives a thread real-time scheduling just below the server's process
    // thread, when the server runs real-time and the system lets the user
    // (JACK's users, as a rule); false otherwise, and the thread runs on as
    // it was.
    bool raiseBelowProcess(std::thread& thread) const;
    // Whether the server's transport rolls now.
    bool transportRolling() const;

    // The server's frame now (its 32-bit count, widened).
    uint64_t frameNow() const;
    // A moment of the server's clock (microseconds, as jack_frames_to_time
    // gives it) on the steady clock, in nanoseconds.  The server counts
    // CLOCK_MONOTONIC_RAW, which drifts from the steady clock's
    // CLOCK_MONOTONIC by the system's clock corrections: the two are read
    // side by side at each call.
    static int64_t steadyNs(uint64_t serverMicros);
    // Where the mixer's frames play on the server's, as the last period
    // found it; false before the first period has pulled the mixer.
    bool framesKnown() const { return framesKnown_.load(std::memory_order_acquire); }
    uint64_t serverFrameOf(int64_t mixerFrame) const;
    // The mixer frame heard at a server frame (within 2^31 frames of the
    // mixer's count now).
    int64_t mixerFrameOf(uint64_t serverFrame) const;

    // MidiOutPort: one caller at a time, ahead of the output, in frame
    // order.  A call made when kMidiOutCapacity are waiting is dropped (a
    // stop is then carried out at the next period).
    void hit(int64_t frame, uint8_t note, uint8_t velocity) override;
    void start(int64_t frame, double framesPerStep) override;
    void step(int64_t frame, double framesPerStep) override;
    void stop(int64_t frame, bool takeBack) override;
    void allNotesOff() override { sendAllNotesOff(); }
    // Any thread: note-offs for every sounding note and All Notes Off, next
    // period (a kit change, leaving the program).  True while the client
    // plays.
    bool sendAllNotesOff();
    // Any thread: the channel notes go out on from the next period (1 ..
    // 16); the notes that sound on the old one end there.
    void setMidiChannel(int channel) { channel_.store(channel, std::memory_order_relaxed); }
    int midiChannel() const { return channel_.load(std::memory_order_relaxed); }

private:
    static int process(uint32_t frames, void* self);
    static int bufferSize(uint32_t frames, void* self);
    static void shutdown(int code, const char* reason, void* self);

    // Frames mixed per render() call: a period longer than this is mixed in
    // several pulls, so nothing is allocated when the server's period grows.
    static constexpr uint32_t kChunkFrames = 1024;
    static constexpr size_t kReasonBytes = 256;
    static constexpr size_t kMidiInCapacity = 1024;

    static constexpr size_t kMidiOutCapacity = 4096;
    static constexpr size_t kMaxHitsPerPeriod = 256;

    struct MidiOutCall {
        enum class Kind : uint8_t { Hit, Start, Step, Stop };
        Kind kind = Kind::Hit;
        uint8_t note = 0;
        uint8_t velocity = 0;
        uint64_t seq = 0;
        int64_t frame = 0;
        double framesPerStep = 0.0;
    };

    void readMidiIn(uint32_t frames, int64_t mixerStart);
    void writeMidiOut(uint32_t frames, uint64_t mixerStart);
    bool send(MidiOutCall call);

    void* client_ = nullptr;
    std::array<void*, 2> audioPorts_{};
    void* midiIn_ = nullptr;
    void* midiOut_ = nullptr;
    std::shared_ptr<SoundMixer> mixer_;
    std::unique_ptr<int16_t[]> scratch_;
    uint32_t sampleRate_ = 0;
    std::atomic<uint32_t> periodFrames_{0};
    std::atomic<bool> lost_{false};
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> periods_{0};
    std::array<char, kReasonBytes> reason_{};
    mixer_detail::SpscRing<MidiInEvent> midiInEvents_{kMidiInCapacity};
    std::counting_semaphore<> midiInCame_{0};
    mixer_detail::SpscRing<MidiOutCall> midiOutCalls_{kMidiOutCapacity};
    // The caller's count of calls; calls numbered below takeBackBelow_ are
    // dropped unplayed.
    uint64_t nextSeq_ = 1;
    std::atomic<uint64_t> takeBackBelow_{0};
    std::atomic<bool> stopLost_{false};
    std::atomic<uint32_t> allNotesOffAsked_{0};
    uint32_t allNotesOffDone_ = 0;
    std::atomic<int> channel_{MidiOutEncoder::kDrumChannel};
    // The server's frame minus the mixer's, in JACK's 32-bit count.
    std::atomic<uint32_t> serverMinusMixer_{0};
    std::atomic<bool> framesKnown_{false};
    // A call taken from the ring whose frame lies in a later period.
    MidiOutCall heldCall_;
    bool holding_ = false;
    std::unique_ptr<MidiOutEncoder> encoder_;
    std::array<MidiOutHit, kMaxHitsPerPeriod> hits_{};
    std::string error_;
};

} // namespace dt
