/*
 * Checks TDXSound, the device that players and wave lists build their buffers on: the order in
 * which listeners and handlers hear it open, restore and close, how it finds its owner window,
 * what happens with no output or an unusable driver, which options take effect while it is open,
 * and how lost buffers are restored. Most tests build an OfflineSound and an OwnerWindow before
 * the device; the driver test sets SDL's driver variable instead and restores it at the end.
 * EventLog records handler calls and listener events as strings, in the order they arrive.
 */
#include "Expect.h"
#include "SoundRig.h"
#include "TempFolder.h"

#include "common/Errors.h"
#include "sound/AudioStream.h"
#include "sound/DXSound.h"
#include "sound/WaveCollection.h"

#include <gtest/gtest.h>

#include <QObject>

#include <cstdlib>
#include <string>
#include <vector>

namespace dt {
namespace {

using test::OfflineSound;
using test::OwnerWindow;

// Records what a device tells its listeners and its event handlers.
struct EventLog {
    std::vector<std::string> entries;

    void handlers(TDXSound& sound)
    {
        sound.OnInitializing = [this] { entries.push_back("OnInitializing"); };
        sound.OnInitialize = [this] { entries.push_back("OnInitialize"); };
        sound.OnFinalize = [this] { entries.push_back("OnFinalize"); };
        sound.OnRestore = [this] { entries.push_back("OnRestore"); };
    }

    // Returns what was logged so far and empties the log, so each check sees only the entries from
    // its own step.
    std::vector<std::string> take() { return std::exchange(entries, {}); }
};

TEST(SoundDevice, ListenersHearTheDeviceNewestFirst)
{
    OfflineSound sound;
    OwnerWindow owner;
    EventLog log;
    auto device = std::make_unique<TDXSound>(&owner.form);
    int keyA = 0;
    int keyB = 0;
    auto listen = [&](const void* key, const char* name) {
        // Each listener logs its name followed by the event's number, keyed by the address passed
        // in.
        device->RegisterNotifyEvent(key, [&log, name](TDXSound&, TDXSoundNotifyEvent event) {
            log.entries.push_back(name + std::to_string(int(event)));
        });
    };
    listen(&keyA, "A");
    listen(&keyB, "B");
    log.handlers(*device);

    device->Initialize();
    // At opening, the newest listener hears each event first, and the listeners hear it before the
    // matching handler runs.
    EXPECT_EQ(
        log.take(),
        (std::vector<std::string>{"B1", "A1", "OnInitializing", "B2", "A2", "OnInitialize", "B4", "A4", "OnRestore"}));

    int keyC = 0;
    listen(&keyC, "C");
    // A listener that joins an open device is sent the later opening events at once, but not the
    // first.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"C2", "C4"})) << "joining an open device";

    device->UnRegisterNotifyEvent(&keyA);
    device->Finalize();
    // At closing, OnFinalize runs before the listeners hear the event; A was removed and hears
    // nothing.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"OnFinalize", "C3", "B3"}));
    // A second Finalize logs nothing because the device is already closed.
    device->Finalize();
    EXPECT_TRUE(log.take().empty()) << "closing a closed device does nothing";

    device->Initialize();
    log.take();
    device.reset();
    // Destroying an open device closes it, then sends one more event to each remaining listener.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"OnFinalize", "C3", "B3", "C0", "B0"}));
}

TEST(SoundDevice, InitializeOnAnOpenDeviceClosesItFirst)
{
    OfflineSound sound;
    OwnerWindow owner;
    EventLog log;
    TDXSound device(&owner.form);
    log.handlers(device);
    device.Initialize();
    log.take();
    // Initialize on an open device first runs the closing sequence, with OnFinalize as its first
    // entry, then opens again.
    device.Initialize();
    const auto entries = log.take();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "OnFinalize");
    EXPECT_TRUE(device.Initialized());
}

TEST(SoundDevice, TheOwnerChainLeadsToAWindow)
{
    OfflineSound sound;
    OwnerWindow owner;
    QObject child(&owner.form);
    QObject grandChild(&child);
    QObject stray;

    // The owner is found through QObject parents: grandChild to child to owner.form.
    TDXSound throughChildren(&grandChild);
    throughChildren.Initialize();
    EXPECT_TRUE(throughChildren.Initialized());

    // A parentless object and a null owner both fail with "Form not found".
    for (QObject* noWindow : {static_cast<QObject*>(&stray), static_cast<QObject*>(nullptr)}) {
        TDXSound device(noWindow);
        test::expectError<EDXSoundError>([&] { device.Initialize(); }, "Form not found");
        EXPECT_FALSE(device.Initialized());
        // Automatic opening passes this failure on: it is not a missing
        // sound device.
        EXPECT_THROW(device.Loaded(), EDXSoundError);
    }
}

TEST(SoundDevice, NoSoundOutputKeepsTheDeviceClosed)
{
    OfflineSound sound;
    // Forces the platform to report no output device until it is turned off below.
    SoundPlatform::forceNoDevice(true);
    OwnerWindow owner;
    EventLog log;
    TDXSound device(&owner.form);
    log.handlers(device);
    int key = 0;
    device.RegisterNotifyEvent(&key, [&log](TDXSound&, TDXSoundNotifyEvent event) {
        log.entries.push_back("L" + std::to_string(int(event)));
    });

    test::expectError<EDirectSoundError>([&] { device.Initialize(); }, "DirectSound cannot be initialized");
    EXPECT_FALSE(device.Initialized());
    // The half-open device was closed again without OnFinalize, since
    // OnInitialize never ran.
    EXPECT_EQ(log.take(), (std::vector<std::string>{"L1", "OnInitializing", "L3"}));

    // Loaded with AutoInitialize tries to open, but a missing output is not passed on as an error.
    EXPECT_NO_THROW(device.Loaded());
    EXPECT_FALSE(device.Initialized());
    // With AutoInitialize off, Loaded does not try to open at all.
    device.AutoInitialize = false;
    log.take();
    device.Loaded();
    EXPECT_TRUE(log.take().empty()) << "no automatic opening asked for";

    SoundPlatform::forceNoDevice(false);
    device.AutoInitialize = true;
    device.Loaded();
    EXPECT_TRUE(device.Initialized());
}

TEST(SoundDevice, AnUnusableDriverFallsBackToTheDummyOutput)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = previous ? previous : "";
    // The value 1 in setenv overwrites any existing value; the old value is saved above and
    // restored at the end, so later tests keep their driver.
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    SoundPlatform::useDevice();

    OwnerWindow owner;
    {
        TDXSound device(&owner.form);
        device.Initialize();
        EXPECT_TRUE(device.Initialized());
        // An unknown driver name makes the device open on SDL's dummy driver and leaves a
        // non-empty error behind.
        EXPECT_EQ(SoundPlatform::driverName(), "dummy");
        EXPECT_FALSE(SoundPlatform::lastError().empty());
    }

    SoundPlatform::useDevice();
    if (previous)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundDevice, OptionsInForce)
{
    OfflineSound sound;
    OwnerWindow owner;
    TDXSound device(&owner.form);

    // While closed, the device takes any options; they are applied at the next Initialize.
    device.SetOptions(soGlobalFocus | soExclusive);
    EXPECT_EQ(device.NowOptions(), soGlobalFocus | soExclusive) << "a closed device takes them all";

    device.Initialize();
    ASSERT_NE(device.DSound(), nullptr);
    EXPECT_EQ(device.DSound()->CooperativeLevel(), DSSCL::Exclusive);
    EXPECT_TRUE(device.DSound()->GlobalFocus);
    EXPECT_FALSE(device.DSound()->StickyFocus);

    // While open, exclusive stays as it was opened; the focus options follow.
    device.SetOptions(soStickyFocus);
    EXPECT_EQ(device.Options(), TDXSoundOptions(soStickyFocus));
    EXPECT_EQ(device.NowOptions(), soStickyFocus | soExclusive);
    EXPECT_FALSE(device.DSound()->GlobalFocus);
    EXPECT_TRUE(device.DSound()->StickyFocus);

    device.Finalize();
    EXPECT_EQ(device.NowOptions(), TDXSoundOptions(soStickyFocus));

    // Reopening after exclusive was dropped gives the normal cooperative level.
    device.Initialize();
    EXPECT_EQ(device.DSound()->CooperativeLevel(), DSSCL::Normal);
    EXPECT_FALSE(device.DSound()->StickyFocus) << "sticky focus is only taken over while open";
    device.SetOptions(soExclusive);
    // Asking for exclusive while open changes Options, but NowOptions shows it is not in force
    // until the next opening.
    EXPECT_EQ(device.NowOptions(), TDXSoundOptions(0)) << "exclusive waits for the next opening";
}

TEST(SoundDevice, BuffersCarryTheFocusFlagOfTheirTime)
{
    OfflineSound sound;
    OwnerWindow owner;
    TDXSound device(&owner.form);
    TDXWaveList list;
    list.SetDXSound(&device);
    auto& item = list.Items().Add();
    item.SetName("Hit");
    item.SetWave(test::constantWave(100, 1000));

    // When both focus options are set, a buffer made at opening carries the global-focus flag.
    device.SetOptions(soGlobalFocus | soStickyFocus);
    device.Initialize();
    ASSERT_NE(item.MainBuffer(), nullptr);
    EXPECT_EQ(item.MainBuffer()->Flags(), DSBCaps::ControlAll | DSBCaps::GlobalFocus);

    device.SetOptions(soGlobalFocus | soStickyFocus);
    item.Restore();
    // Restoring with both options set again gives the sticky-focus flag instead.
    EXPECT_EQ(item.MainBuffer()->Flags(), DSBCaps::ControlAll | DSBCaps::StickyFocus) << "sticky wins";

    // With no options, a restored buffer has only the control flags.
    device.SetOptions(0);
    item.Restore();
    EXPECT_EQ(item.MainBuffer()->Flags(), DSBCaps::ControlAll);
}

TEST(SoundDevice, PrimaryBufferTakesFormatRequests)
{
    OfflineSound sound;
    OwnerWindow owner;
    TDXSound device(&owner.form);
    // Primary exists while the device is closed, but SetFormat fails because there is no primary
    // buffer.
    EXPECT_THROW(device.Primary().SetFormat(TDXSound::MakePCMWaveFormat(44100, 16, 2)), EDirectSoundBufferError)
        << "closed: no primary buffer";

    device.Initialize();
    // A rate of 44200 is accepted as given; the 24-bit request below is refused, its result is
    // kept in DXResult, and the format stays at 16 bits.
    device.Primary().SetFormat(TDXSound::MakePCMWaveFormat(44200, 16, 2));
    EXPECT_EQ(device.Primary().DXResult(), DSResult::Ok);
    EXPECT_EQ(device.Primary().FormatInfo().samplesPerSec, 44200u);

    device.Primary().SetFormat(TDXSound::MakePCMWaveFormat(44100, 24, 2));
    EXPECT_NE(device.Primary().DXResult(), DSResult::Ok) << "refused, recorded";
    EXPECT_EQ(device.Primary().FormatInfo().bitsPerSample, 16);

    std::vector<uint8_t> block;
    TDXSound::MakePCMWaveFormat(block, 22050, 8, 1);
    // The overload that fills a byte vector must give the same block as makePCMWaveFormat.
    EXPECT_EQ(block, makePCMWaveFormat(22050, 8, 1));
}

TEST(SoundDevice, FailuresCarryTheirMessages)
{
    OfflineSound sound;
    OwnerWindow owner;
    TDXSound device(&owner.form);
    TDXWaveList list;
    list.SetDXSound(&device);

    TAudioFileStream closedPlayer(device);
    test::TempFolder folder;
    folder.write("hit.wav", test::wavBytes(test::constantWave(100, 1000)));
    {
        SCOPED_TRACE("player on a closed device");
        // A player on a closed device fails when its file is set, and keeps no name.
        test::expectError<EDirectSoundError>([&] { closedPlayer.SetFileName(folder.file("hit.wav")); },
                                             "IDirectSound not made");
    }
    EXPECT_EQ(closedPlayer.FileName(), "");

    auto& empty = list.Items().Add();
    empty.SetName("Empty");
    device.Initialize();
    {
        SCOPED_TRACE("volume of an empty sound");
        test::expectError<EDirectSoundBufferError>([&] { empty.SetVolume(-500); }, "IDirectSoundBuffer not made");
    }
    // An empty one-shot plays nothing without throwing; once looped, the same call throws.
    EXPECT_NO_THROW(empty.Play(false)) << "an empty sound plays nothing";
    empty.SetLooped(true);
    {
        SCOPED_TRACE("an empty looped sound");
        test::expectError<EDirectSoundBufferError>([&] { empty.Play(false); }, "IDirectSoundBuffer not made");
    }

    auto& deep = list.Items().Add();
    deep.SetName("Deep");
    TWave wave;
    // A 24-bit wave cannot get a sound buffer, so Restore throws.
    wave.SetPCM(44100, 24, 2, std::vector<uint8_t>(600, 1));
    deep.SetWave(wave);
    test::expectError<EDirectSoundBufferError>([&] { deep.Restore(); }, "Sound Buffer cannot be made");
}

TEST(SoundDevice, ALostBufferRestoresEverySoundOnce)
{
    OfflineSound sound;
    OwnerWindow owner;
    TDXSound device(&owner.form);
    int restores = 0;
    device.OnRestore = [&] { ++restores; };
    TDXWaveList list;
    list.SetDXSound(&device);
    for (const char* name : {"One", "Two"}) {
        auto& item = list.Items().Add();
        item.SetName(name);
        item.SetWave(test::constantWave(2000, 3000));
    }
    device.Initialize();
    // Opening the device counts as one restore.
    ASSERT_EQ(restores, 1);
    auto& one = list.Items().Find("One");
    sound.now();
    one.Play(false);
    sound.pullUntil(5000);

    // The loss is found by the next Play, which restores once for every lost buffer.
    sound.mixer->simulateLossOnce();
    sound.now();
    const uint64_t from = sound.frames();
    one.Play(false);
    EXPECT_EQ(restores, 2) << "one restore for all lost buffers";
    EXPECT_EQ(one.Duplicates().size(), 1u);
    sound.pullUntil(from + 5000);
    const int64_t heard = sound.onset(from);
    ASSERT_GE(heard, 0) << "the hit that found the loss is played on the new buffers";
    // The hit that found the loss sounds in full: 2000 frames in one run.
    EXPECT_EQ(sound.soundingRun(static_cast<uint64_t>(heard)), 2000u);

    // The other sound had been lost too and was refilled by that restore.
    sound.now();
    const uint64_t later = sound.frames();
    list.Items().Find("Two").Play(false);
    EXPECT_EQ(restores, 2);
    sound.pullUntil(later + 5000);
    EXPECT_GE(sound.onset(later), 0);
}

} // namespace
} // namespace dt
