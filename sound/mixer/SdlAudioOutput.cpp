#include "sound/mixer/SdlAudioOutput.h"

#include "sound/mixer/Mixer.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace dt {

namespace {

// libpulse takes a stream's buffer depth from PULSE_LATENCY_MSEC when the
// stream connects, which SDL_OpenAudioDevice does.  The variable is set for
// that moment only, so programs started from here later inherit nothing,
// and a depth the user chose is left as it is.
class PulseBufferDepth {
public:
    explicit PulseBufferDepth(int milliseconds)
    {
        if (std::getenv(kName))
            return;
        setenv(kName, std::to_string(milliseconds).c_str(), 1);
        set_ = true;
    }
    ~PulseBufferDepth()
    {
        if (set_)
            unsetenv(kName);
    }
    PulseBufferDepth(const PulseBufferDepth&) = delete;
    PulseBufferDepth& operator=(const PulseBufferDepth&) = delete;

private:
    static constexpr const char* kName = "PULSE_LATENCY_MSEC";
    bool set_ = false;
};

} // namespace

SdlAudioOutput::SdlAudioOutput(SoundMixer& mixer) : mixer_(mixer)
{
}

SdlAudioOutput::~SdlAudioOutput()
{
    close();
}

bool SdlAudioOutput::open()
{
    if (device_)
        return true;
    error_.clear();
    // Without this hint SDL installs its own SIGINT/SIGTERM handlers and the
    // program no longer ends when asked to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    sdlStarted_ = true;

    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = static_cast<int>(mixer_.outputRate());
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(SoundMixer::kOutputChannels);
    wanted.samples = kPeriodFrames;
    wanted.callback = [](void* self, Uint8* stream, int length) { feed(self, stream, length); };
    wanted.userdata = this;
    SDL_AudioSpec obtained;
    // No changes allowed: SDL converts if the hardware wants another format,
    // so the mixer always sees stereo 16-bit periods at its own rate.
    const SDL_AudioDeviceID device = [&] {
        const PulseBufferDepth depth(kPulseBufferMs);
        return SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    }();
    if (device == 0) {
        error_ = SDL_GetError();
        if (error_.empty())
            error_ = "The audio device cannot be opened";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlStarted_ = false;
        return false;
    }
    device_ = device;
    periods_.store(0, std::memory_order_relaxed);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::close()
{
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlStarted_ = false;
    }
}

std::string SdlAudioOutput::driverName() const
{
    if (!device_)
        return {};
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

void SdlAudioOutput::feed(void* self, uint8_t* stream, int length)
{
    auto* output = static_cast<SdlAudioOutput*>(self);
    const size_t frames = static_cast<size_t>(length) / (sizeof(int16_t) * SoundMixer::kOutputChannels);
    // SDL hands over bytes; the mixer writes whole 16-bit samples into them.
    output->mixer_.render(reinterpret_cast<int16_t*>(stream), frames);
    output->periods_.fetch_add(1, std::memory_order_relaxed);
}

} // namespace dt
