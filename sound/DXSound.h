#pragma once

#include "sound/DirectSound.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace dt {

// Options of a sound device.  The focus options only set flags on the
// buffers made afterwards; exclusive sets the cooperative level at the next
// Initialize.  On this platform all three are stored settings.
enum TDXSoundOption : uint32_t {
    soGlobalFocus = 0x1,
    soStickyFocus = 0x2,
    soExclusive = 0x4,
};
using TDXSoundOptions = uint32_t;

// What a device tells the lists and players registered with it.
enum TDXSoundNotifyEvent {
    dsntDestroying = 0,   // the device is going; forget it
    dsntInitializing = 1, // about to open
    dsntInitialize = 2,   // open: make and initialize what needs the device
    dsntFinalize = 3,     // closing: drop every buffer
    dsntRestore = 4,      // (re)fill the buffers
};
class TDXSound;
using TDXSoundNotify = std::function<void(TDXSound& sender, TDXSoundNotifyEvent event)>;

// The sound device of a window: a device on the process's sound platform
// (SoundPlatform), its primary buffer, and the listeners (sound lists and
// streaming players) that follow it as it opens, closes and restores.
//
// States: closed, half-open (inside Initialize), open.  Everything runs on
// the GUI thread.
class TDXSound {
public:
    // owner: the object the device belongs to; Initialize walks its parent
    // chain to the first window (TForm).
    explicit TDXSound(QObject* owner = nullptr);
    // Closes the device, then tells the listeners it is gone.
    virtual ~TDXSound();
    TDXSound(const TDXSound&) = delete;
    TDXSound& operator=(const TDXSound&) = delete;

    // Opens the device, closing it first when open.  Errors:
    // EDXSoundError "Form not found" (no window among the owners),
    // EDirectSoundError "DirectSound cannot be initialized" (no sound
    // output at all), EDXSoundError "Primary Buffer cannot be made".  A
    // failed Initialize leaves the device closed.
    void Initialize();
    // Closes the device when open or half-open.
    void Finalize();
    bool Initialized() const { return initialized_; }

    // When set, Loaded() opens the device and a machine without sound
    // leaves it closed silently.
    bool AutoInitialize = true;
    // Called by the owning window once it is loaded.  Swallows
    // EDirectSoundError and its descendants only.
    void Loaded();

    TDXSoundOptions Options() const { return options_; }
    // While open, only the focus options take effect at once; exclusive
    // waits for the next Initialize.
    void SetOptions(TDXSoundOptions options);
    // The options in force.
    TDXSoundOptions NowOptions() const { return nowOptions_; }

    // The primary buffer; while the device is closed an object without a
    // platform buffer, whose calls throw "IDirectSoundBuffer not made".
    TDirectSoundBuffer& Primary();
    // The open device, null while closed.
    TDXSoundDirectSound* DSound() const { return dsound_.get(); }
    QObject* Owner() const { return owner_.data(); }

    // An 18-byte PCM format block (see makePCMWaveFormat).
    static std::vector<uint8_t> MakePCMWaveFormat(uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels);
    static void MakePCMWaveFormat(std::vector<uint8_t>& format, uint32_t samplesPerSec, uint16_t bitsPerSample,
                                  uint16_t channels);

    std::function<void()> OnInitializing;
    std::function<void()> OnInitialize;
    std::function<void()> OnFinalize;
    std::function<void()> OnRestore;

    // key identifies the listener (the list or player itself).  Registering
    // with an open device delivers dsntInitialize, then dsntRestore, to the
    // new listener at once.  Events go to the newest listener first.
    void RegisterNotifyEvent(const void* key, const TDXSoundNotify& notify);
    void UnRegisterNotifyEvent(const void* key);

    // Listener event 4 and OnRestore; not entered again while running.  A
    // lost buffer starts it.
    void Restore();

protected:
    virtual void DoFinalize();
    virtual void DoInitialize();
    virtual void DoInitializing();
    virtual void DoRestore();

private:
    struct Listener {
        const void* key;
        TDXSoundNotify notify;
    };

    void notifyAll(TDXSoundNotifyEvent event);
    void closeDevice();

    QPointer<QObject> owner_;
    TDXSoundOptions options_ = 0;
    TDXSoundOptions nowOptions_ = 0;
    bool initialized_ = false;
    bool halfOpen_ = false;
    bool calledInitialize_ = false;
    bool restoring_ = false;
    std::unique_ptr<TDXSoundDirectSound> dsound_;
    std::unique_ptr<TDirectSoundBuffer> primary_;
    TDirectSoundBuffer closedPrimary_{nullptr};
    std::vector<Listener> listeners_;
};

} // namespace dt
