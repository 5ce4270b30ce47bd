/*
 * Keeps one process-wide sound mixer and decides what pulls it: an SDL output device, an offline
 * clock, or an outside client. Every entry point locks the shared Platform state first. mixer()
 * makes the mixer and its SDL output on first use, and falls back to SDL's dummy driver when no
 * real device opens.
 */
#include "sound/mixer/SoundPlatform.h"

#include "sound/mixer/SdlAudioOutput.h"

#include <SDL.h>

#include <mutex>

namespace dt {

namespace {

struct Platform {
    std::mutex mutex;
    bool offline = false;
    bool noDevice = false;
    // The mixer is pulled by an output outside the platform (a JACK client).
    bool external = false;
    std::string error;
    // The output goes before the mixer it pulls.
    std::shared_ptr<SoundMixer> mixer;
    std::unique_ptr<SdlAudioOutput> output;

    // Freeing the output first stops its device thread, so no pull can reach a mixer that is being
    // destroyed.
    void closeOutput()
    {
        output.reset();
        mixer.reset();
    }

    std::shared_ptr<SoundMixer> openOutput(std::shared_ptr<SoundMixer> made)
    {
        auto device = std::make_unique<SdlAudioOutput>(*made);
        if (!device->open()) {
            // The reason the real device failed is kept even when the dummy driver then opens, so
            // lastError() still reports it.
            error = device->errorText();
            // SDL reads the driver from this hint, or from the environment
            // variable of the same name unless the hint overrides it.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            const bool opened = device->open();
            // Clearing the hint lets the next open try the default driver again.
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            // On failure the mixer passed in is dropped, and the platform keeps none.
            if (!opened)
                return nullptr;
        } else {
            error.clear();
        }
        mixer = std::move(made);
        output = std::move(device);
        return mixer;
    }
};

Platform& platform()
{
    static Platform instance;
    return instance;
}

} // namespace

std::shared_ptr<SoundMixer> SoundPlatform::mixer()
{
    Platform& p = platform();
    std::lock_guard lock(p.mutex);
    // This is checked before the existing mixer, so forcing no device hides even a mixer already
    // made.
    if (p.noDevice)
        return nullptr;
    if (p.mixer)
        return p.mixer;
    if (p.offline)
        return nullptr;
    return p.openOutput(std::make_shared<SoundMixer>());
}

std::shared_ptr<SoundMixer> SoundPlatform::useOffline(MixClock clock, uint32_t latencyFrames)
{
    Platform& p = platform();
    std::lock_guard lock(p.mutex);
    p.closeOutput();
    p.offline = true;
    p.error.clear();
    p.mixer = std::make_shared<SoundMixer>(std::move(clock), latencyFrames);
    return p.mixer;
}

void SoundPlatform::useDevice()
{
    Platform& p = platform();
    std::lock_guard lock(p.mutex);
    p.closeOutput();
    p.offline = false;
    p.external = false;
}

std::shared_ptr<SoundMixer> SoundPlatform::pullElsewhere(uint32_t rate)
{
    Platform& p = platform();
    std::lock_guard lock(p.mutex);
    if (p.noDevice || p.offline)
        return nullptr;
    // A mixer already made keeps its rate, so a client at another rate is refused. Otherwise only
    // the SDL output closes, and the mixer and its buffers stay.
    if (p.mixer && p.mixer->outputRate() != rate)
        return nullptr;
    p.output.reset();
    if (!p.mixer)
        p.mixer = std::make_shared<SoundMixer>(MixClock{}, SoundMixer::kDefaultLatencyFrames, rate);
    p.external = true;
    return p.mixer;
}

bool SoundPlatform::pullHere()
{
    Platform& p = platform();
    std::lock_guard lock(p.mutex);
    // Without an outside puller, this only reports whether an SDL output exists.
    if (!p.external)
        return p.output != nullptr;
    p.external = false;
    // If reopening fails, the mixer moved out here is dropped, and the platform is left without
    // one.
    auto kept = std::move(p.mixer);
    return p.openOutput(std::move(kept)) != nullptr;
}

void SoundPlatform::forceNoDevice(bool noDevice)
{
    Platform& p = platform();
    std::lock_guard lock(p.mutex);
    p.noDevice = noDevice;
}

std::string SoundPlatform::driverName()
{
    Platform& p = platform();
    std::lock_guard lock(p.mutex);
    return p.output ? p.output->driverName() : std::string();
}

std::string SoundPlatform::lastError()
{
    Platform& p = platform();
    std::lock_guard lock(p.mutex);
    return p.error;
}

} // namespace dt
