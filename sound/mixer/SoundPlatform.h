#pragma once

#include "sound/mixer/Mixer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace dt {

// The process's one sound output: a SoundMixer that every sound device
// (TDXSound) makes its buffers in, played through SDL's default output.
// The output is opened on the first request and stays open until the
// program ends.
//
// When SDL cannot open the default output (a machine without a sound card:
// SDL picks ALSA and the open fails) SDL's "dummy" driver is used instead,
// so the program runs on, silent, with the same timing.  Only when that
// fails as well is there no output, and devices cannot be opened.
//
// Tests switch to an offline mixer on a clock of their own, which nothing
// pulls but the test, or pretend that there is no output at all.  Call from
// the GUI thread; devices keep the mixer they were opened on.
class SoundPlatform {
public:
    // The mixer devices open on; null when there is no output.
    static std::shared_ptr<SoundMixer> mixer();

    // From now on devices open on a fresh mixer driven by clock and pulled
    // only by the caller (SoundMixer::render); returns it.  Any open output
    // is closed.
    static std::shared_ptr<SoundMixer> useOffline(MixClock clock,
                                                  uint32_t latencyFrames = SoundMixer::kDefaultLatencyFrames);
    // Back to the real output, opened again on the next request.
    static void useDevice();
    // From now on the mixer is pulled by an output outside the platform (a
    // JACK client) at rate frames per second: the SDL output is closed and
    // the mixer kept, or made at that rate when there is none yet.  Null
    // when the mixer already runs at another rate (its devices keep it), or
    // offline or without output.
    static std::shared_ptr<SoundMixer> pullElsewhere(uint32_t rate);
    // Back from pullElsewhere(): SDL's output pulls the same mixer, at its
    // rate, so every device keeps playing.  False when no output opens.
    static bool pullHere();
    // While set, there is no output at all.
    static void forceNoDevice(bool noDevice);

    // The SDL driver playing the mixer ("pulseaudio", "alsa", "dummy"...);
    // empty offline or before the output is open.
    static std::string driverName();
    // Why the default output could not be opened, empty when it could.
    static std::string lastError();
};

} // namespace dt
