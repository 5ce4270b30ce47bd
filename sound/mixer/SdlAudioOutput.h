#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace dt {

class SoundMixer;

// Plays a SoundMixer through SDL2's default output device: 44 100 Hz,
// stereo, signed 16-bit, 1024 frames per period (the period SDL's dummy and
// disk drivers keep in real time).  The device's audio thread pulls the
// mixer; each pull also gives the mixer its clock reference.
//
// Through PulseAudio (or PipeWire's PulseAudio server) SDL would ask for a
// buffer of one period, 23 ms: any stall of the machine longer than that is
// heard as a gap, and the beat after it comes late.  So the stream asks for
// kPulseBufferMs instead, unless PULSE_LATENCY_MSEC already names a depth.
//
// A machine without a usable device is not an error of the program: open()
// returns false with SDL's reason in errorText(), and the mixer simply is
// not pulled.  The mixer must outlive the output.
class SdlAudioOutput {
public:
    static constexpr int kPeriodFrames = 1024;
    // How much sound PulseAudio holds ahead of what is heard: more than the
    // 40 to 60 ms a busy machine can keep the sound card's thread waiting.
    static constexpr int kPulseBufferMs = 100;

    explicit SdlAudioOutput(SoundMixer& mixer);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Starts SDL's audio (only) and the default output device.  Opening an
    // open output does nothing.
    bool open();
    // Stops the device; after it returns the mixer is no longer pulled.
    void close();

    bool isOpen() const { return device_ != 0; }
    const std::string& errorText() const { return error_; }
    // The SDL driver in use ("pulseaudio", "alsa", "dummy", "disk"...), empty
    // when closed.
    std::string driverName() const;
    // Device periods the mixer has been pulled for since open().
    uint64_t periodsPlayed() const { return periods_.load(std::memory_order_relaxed); }

private:
    static void feed(void* self, uint8_t* stream, int length);

    SoundMixer& mixer_;
    uint32_t device_ = 0;
    bool sdlStarted_ = false;
    std::string error_;
    std::atomic<uint64_t> periods_{0};
};

} // namespace dt
