/*
 * Opens and closes one sound device for a window and keeps registered listeners in step with it.
 * Initialize finds a TForm among the owner's ancestors, opens a device on the platform mixer with
 * its primary buffer, tells listeners and the On* handlers, then restores. Finalize tells them in
 * turn and always tears the device down. The halfOpen_, initialized_ and calledInitialize_ flags
 * let a failed open be undone through the same Finalize path, and restoring_ keeps Restore from
 * re-entering.
 */
#include "sound/DXSound.h"

#include "common/Errors.h"
#include "common/Window.h"
#include "sound/mixer/SoundPlatform.h"

#include <algorithm>
#include <exception>

namespace dt {

TDXSound::TDXSound(QObject* owner) : owner_(owner)
{
}

TDXSound::~TDXSound()
{
    try {
        // Only std::exception is caught here, and Finalize closes the device before rethrowing, so
        // listeners still hear dsntDestroying.
        Finalize();
    } catch (const std::exception&) {
        // A closing device has nobody left to report to.
    }
    try {
        notifyAll(dsntDestroying);
    } catch (const std::exception&) {
    }
}

void TDXSound::Initialize()
{
    if (initialized_ || halfOpen_)
        Finalize();

    QObject* form = nullptr;
    for (QObject* object = owner_.data(); object && !form; object = object->parent()) {
        if (qobject_cast<TForm*>(object))
            form = object;
    }
    if (!form)
        throw EDXSoundError("Form not found");

    notifyAll(dsntInitializing);
    DoInitializing();
    // Set before anything can fail, so Finalize in the handler below does not return early and
    // tears down a partly made device.
    halfOpen_ = true;

    try {
        auto mixer = SoundPlatform::mixer();
        if (!mixer)
            throw EDirectSoundError(formatMessage("%s cannot be initialized", "DirectSound"));
        dsound_ = std::make_unique<TDXSoundDirectSound>(*this, std::move(mixer));
        dsound_->GlobalFocus = (nowOptions_ & soGlobalFocus) != 0;

        primary_ = std::make_unique<TDirectSoundBuffer>(dsound_.get());
        if (!primary_->CreatePrimary())
            throw EDXSoundError(formatMessage("%s cannot be made", "Primary Buffer"));

        initialized_ = true;
        dsound_->SetCooperativeLevel((nowOptions_ & soExclusive) ? DSSCL::Exclusive : DSSCL::Normal);
    } catch (...) {
        Finalize();
        throw;
    }

    // calledInitialize_ is set only now, so a failed open never runs DoFinalize; errors from
    // DoInitialize or Restore are not caught and leave the device open.
    notifyAll(dsntInitialize);
    calledInitialize_ = true;
    DoInitialize();
    Restore();
}

void TDXSound::Finalize()
{
    if (!initialized_ && !halfOpen_)
        return;

    // The first failure is kept and rethrown only after the device is closed, so a throwing
    // handler cannot leave it half-open.
    std::exception_ptr failure;
    if (calledInitialize_) {
        calledInitialize_ = false;
        try {
            DoFinalize();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    try {
        notifyAll(dsntFinalize);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    closeDevice();
    if (failure)
        std::rethrow_exception(failure);
}

void TDXSound::closeDevice()
{
    initialized_ = false;
    halfOpen_ = false;
    calledInitialize_ = false;
    // Options changed while open, including the exclusive bit, take effect at the next Initialize.
    nowOptions_ = options_;
    // The primary goes before its device, while the device's list it removes itself from still
    // exists.
    primary_.reset();
    dsound_.reset();
}

void TDXSound::Loaded()
{
    if (!AutoInitialize)
        return;
    try {
        Initialize();
    } catch (const EDirectSoundError&) {
        // A machine without sound keeps the device closed without a word.
    }
}

void TDXSound::SetOptions(TDXSoundOptions options)
{
    options_ = options;
    if (initialized_) {
        // Exclusive stays as opened: with nowOptions_ = 4 and options = 1 the result is 5.
        nowOptions_ = (options & ~TDXSoundOptions(soExclusive)) | (nowOptions_ & soExclusive);
        dsound_->GlobalFocus = (nowOptions_ & soGlobalFocus) != 0;
        dsound_->StickyFocus = (nowOptions_ & soStickyFocus) != 0;
    } else {
        nowOptions_ = options;
    }
}

TDirectSoundBuffer& TDXSound::Primary()
{
    return primary_ ? *primary_ : closedPrimary_;
}

std::vector<uint8_t> TDXSound::MakePCMWaveFormat(uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels)
{
    return makePCMWaveFormat(samplesPerSec, bitsPerSample, channels);
}

void TDXSound::MakePCMWaveFormat(std::vector<uint8_t>& format, uint32_t samplesPerSec, uint16_t bitsPerSample,
                                 uint16_t channels)
{
    format = makePCMWaveFormat(samplesPerSec, bitsPerSample, channels);
}

void TDXSound::RegisterNotifyEvent(const void* key, const TDXSoundNotify& notify)
{
    // Removing first makes a repeated key replace its old entry and move to the newest place.
    UnRegisterNotifyEvent(key);
    listeners_.push_back({key, notify});
    if (initialized_) {
        // A late listener catches up with the already open device.
        notify(*this, dsntInitialize);
        notify(*this, dsntRestore);
    }
}

void TDXSound::UnRegisterNotifyEvent(const void* key)
{
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [key](const Listener& listener) { return listener.key == key; }),
                     listeners_.end());
}

void TDXSound::notifyAll(TDXSoundNotifyEvent event)
{
    // Listeners may register or leave while being told; each one still
    // registered when its turn comes is told once.
    const std::vector<Listener> snapshot = listeners_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                            [&](const Listener& listener) { return listener.key == it->key; });
        if (stillThere)
            it->notify(*this, event);
    }
}

void TDXSound::Restore()
{
    if (restoring_ || !initialized_)
        return;
    restoring_ = true;
    // Clears restoring_ on any exit, including an exception from a listener or OnRestore.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{restoring_};
    notifyAll(dsntRestore);
    DoRestore();
}

void TDXSound::DoFinalize()
{
    // Each hook does nothing when its handler is empty.
    if (OnFinalize)
        OnFinalize();
}

void TDXSound::DoInitialize()
{
    if (OnInitialize)
        OnInitialize();
}

void TDXSound::DoInitializing()
{
    if (OnInitializing)
        OnInitializing();
}

void TDXSound::DoRestore()
{
    if (OnRestore)
        OnRestore();
}

} // namespace dt
