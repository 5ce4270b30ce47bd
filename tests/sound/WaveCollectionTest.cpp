/*
 * Tests TDXWaveList and TWaveCollection. The WaveListTest fixture puts a device owned by a window
 * onto an offline mixer with a manual clock, attaches a list to it and plays items so that they
 * are heard at exact output frames; the tests then read the rendered samples to check duplicates
 * for overlapping hits, the MaxPlayingCount limit, volume, pan, frequency, looping, and how items
 * follow their device as it opens, closes or is destroyed. The WaveCollection and item tests use
 * no device and check case-insensitive lookup by name, renaming, deleting, clearing, range checks,
 * stored settings and that a wave is copied in.
 */
#include "SoundRig.h"

#include "common/Errors.h"
#include "common/Stream.h"
#include "kits/KitFile.h"
#include "sound/DXSound.h"
#include "sound/WaveCollection.h"
#include "tests/support/Expect.h"

#include <gtest/gtest.h>

#include <string>

namespace dt {
namespace {

using test::OfflineSound;
using test::OwnerWindow;

// Three overlapping hits add up to 24000, which still fits in a 16-bit sample, so the sums can be
// checked exactly.
constexpr int16_t Level = 8000;
constexpr int HitFrames = 2000;

struct WaveListTest : ::testing::Test {
    OfflineSound sound;
    OwnerWindow owner;
    TDXSound device{&owner.form};
    TDXWaveList list;

    // The list is attached before any test initializes the device, so items reach the device
    // through the list.
    WaveListTest() { list.SetDXSound(&device); }

    TWaveCollectionItem& add(const std::string& name, const TWave& wave)
    {
        auto& item = list.Items().Add();
        item.SetName(name);
        item.SetWave(wave);
        item.Restore();
        return item;
    }

    TWaveCollectionItem& addHit(const std::string& name, int maxPlaying = 0)
    {
        // maxPlaying 0 means no limit, as the overlap test shows; negative values are stored as 0.
        auto& item = add(name, test::constantWave(HitFrames, Level));
        item.SetMaxPlayingCount(maxPlaying);
        return item;
    }

    // Plays item so that it is heard at output frame `frame`.
    void playAt(TWaveCollectionItem& item, uint64_t frame)
    {
        // Pulls until the output reaches frame - latency, then sets the clock back to exactly that
        // frame's time, since pulls come in 1024-frame steps and may overshoot. For frame 4000 the
        // play is then heard at 4000 whatever the latency, as long as frame is not below the
        // latency.
        sound.pullUntil(frame - sound.latency());
        sound.clock.set(sound.timeOfFrame(static_cast<double>(frame - sound.latency())));
        item.Play(false);
    }
};

TEST_F(WaveListTest, NothingSoundsBeforeTheDeviceOpens)
{
    auto& item = list.Items().Add();
    item.SetName("Hit");
    item.SetWave(test::constantWave(HitFrames, Level));
    // The device has not been initialized, so the item is not initialized, Play and Stop do
    // nothing and nothing is heard.
    EXPECT_FALSE(item.Initialized());
    EXPECT_NO_THROW(item.Play(false));
    EXPECT_NO_THROW(item.Stop());
    sound.pullUntil(8192);
    EXPECT_EQ(sound.onset(), -1);
}

TEST_F(WaveListTest, AnEmptySoundPlaysSilently)
{
    auto& empty = list.Items().Add();
    empty.SetName("Nothing");
    device.Initialize();
    // Without a wave the item is still initialized, but it plays nothing and makes no duplicate.
    EXPECT_TRUE(empty.Initialized());
    EXPECT_NO_THROW(empty.Play(false));
    EXPECT_TRUE(empty.Duplicates().empty());
    sound.pullUntil(8192);
    EXPECT_EQ(sound.onset(), -1);
}

TEST_F(WaveListTest, WithoutLimitEveryOverlappingHitGetsItsOwnDuplicate)
{
    device.Initialize();
    auto& item = addHit("Hit");
    for (uint64_t at : {4000, 4500, 5000})
        playAt(item, at);
    EXPECT_EQ(item.Duplicates().size(), 3u);
    sound.pullUntil(8000);
    // Hits at 4000, 4500 and 5000 each last 2000 frames: at 4200 one is sounding, at 4700 two and
    // at 5200 all three, and the sums are exact.
    EXPECT_EQ(sound.left(4200), Level);
    EXPECT_EQ(sound.left(4700), 2 * Level);
    EXPECT_EQ(sound.left(5200), 3 * Level) << "all three sound together";

    auto& spaced = addHit("Spaced");
    // Hits 4000 frames apart end 2000 frames before the next one starts, so a single duplicate
    // serves all three.
    for (uint64_t at : {10000, 14000, 18000})
        playAt(spaced, at);
    sound.pullUntil(22000);
    EXPECT_EQ(spaced.Duplicates().size(), 1u) << "a finished duplicate is used again";
    for (uint64_t at : {10000, 14000, 18000})
        EXPECT_EQ(sound.soundingRun(at), static_cast<uint64_t>(HitFrames)) << at;
}

TEST_F(WaveListTest, AtTheLimitTheOldestHitIsCutOffAndRestarted)
{
    device.Initialize();
    auto& item = addHit("Hit", 2);
    playAt(item, 4000);
    playAt(item, 4300);
    ASSERT_EQ(item.Duplicates().size(), 2u);
    const auto first = item.Duplicates()[0];
    const auto second = item.Duplicates()[1];

    // At the limit of 2, the third play restarts the oldest duplicate, which was the first hit,
    // and moves it to the end of the list.
    playAt(item, 4600);
    ASSERT_EQ(item.Duplicates().size(), 2u);
    EXPECT_EQ(item.Duplicates()[0], second);
    EXPECT_EQ(item.Duplicates()[1], first) << "restarted and moved to the end";

    sound.pullUntil(10000);
    EXPECT_EQ(sound.left(4450), 2 * Level);
    EXPECT_EQ(sound.left(4650), 2 * Level) << "the first hit was cut off, not added to";
    // The second hit runs to 6300 and the restarted first hit to 4600 + 2000 = 6600, so sound runs
    // unbroken for 2600 frames from 4000.
    EXPECT_EQ(sound.soundingRun(4000), 600u + HitFrames);

    // Any change of the limit frees the duplicates; a negative limit is stored as 0.
    item.SetMaxPlayingCount(3);
    EXPECT_TRUE(item.Duplicates().empty()) << "a new limit frees the duplicates";
    item.SetMaxPlayingCount(-4);
    EXPECT_EQ(item.MaxPlayingCount(), 0);
}

TEST_F(WaveListTest, LimitOneRestartsTheSameBuffer)
{
    device.Initialize();
    auto& item = addHit("Hit", 1);
    playAt(item, 4000);
    const auto only = item.Duplicates().at(0);
    // With limit 1 the second play restarts the same buffer, so the level never goes above one hit
    // and sound ends at 4500 + 2000 = 6500.
    playAt(item, 4500);
    ASSERT_EQ(item.Duplicates().size(), 1u);
    EXPECT_EQ(item.Duplicates()[0], only);
    sound.pullUntil(10000);
    EXPECT_EQ(sound.peakLeft(4000, 10000), Level);
    EXPECT_EQ(sound.soundingRun(4000), 500u + HitFrames);
}

TEST_F(WaveListTest, AVolumeChangeWaitsForTheNextHit)
{
    device.Initialize();
    auto& item = add("Long", test::constantWave(6000, Level));
    playAt(item, 4000);
    sound.pullUntil(5000);
    sound.now();
    // The volume is changed at frame 5000 while the 6000-frame hit from 4000 is still sounding.
    item.SetVolume(-600);
    EXPECT_EQ(item.Volume(), -600);
    playAt(item, 12000);
    sound.pullUntil(20000);

    EXPECT_EQ(sound.peakLeft(4000, 10000), Level);
    EXPECT_EQ(sound.left(9999), Level) << "the sounding hit kept its level to the end";
    // -600 in hundredths of a dB: 8000 x 10^(-600 / 2000) = 8000 x 0.5012 = 4009.5, within 80 of
    // Level / 2.
    EXPECT_NEAR(sound.left(12500), Level / 2, Level / 100);
}

TEST_F(WaveListTest, VolumePanAndFrequencyReachTheOutput)
{
    struct Case {
        const char* name;
        int32_t volume;
        int32_t pan;
        int32_t frequency;
        double left;
        double right;
        uint64_t frames;
    };
    // A frequency of 0 keeps the wave's own 44100 Hz; 88200 plays the 2000 frames in 1000 and
    // 22050 stretches them to 4000. A full pan to one side leaves the other side silent.
    const Case cases[] = {
        {"plain", 0, 0, 0, Level, Level, HitFrames},
        {"-600 halves", -600, 0, 0, Level / 2.0, Level / 2.0, HitFrames},
        {"full left", 0, -10000, 0, Level, 0, HitFrames},
        {"full right", 0, 10000, 0, 0, Level, HitFrames},
        {"double rate", 0, 0, 88200, Level, Level, HitFrames / 2},
        {"half rate", 0, 0, 22050, Level, Level, HitFrames * 2},
    };
    device.Initialize();
    // Each case is placed 3 x 2000 + 4000 = 10000 frames after the one before, and the longest
    // case runs 4000 frames, so no case overlaps the next.
    uint64_t at = 4000;
    for (const Case& c : cases) {
        auto& item = addHit(c.name);
        item.SetVolume(c.volume);
        item.SetPan(c.pan);
        item.SetFrequency(c.frequency);
        playAt(item, at);
        sound.pullUntil(at + 3 * HitFrames + 2000);
        EXPECT_NEAR(sound.left(at + 10), c.left, Level / 100.0) << c.name;
        EXPECT_NEAR(sound.right(at + 10), c.right, Level / 100.0) << c.name;
        EXPECT_NEAR(static_cast<double>(sound.soundingRun(at)), static_cast<double>(c.frames), 1.0) << c.name;
        at += 3 * HitFrames + 4000;
    }
}

TEST_F(WaveListTest, RefusedValuesAreKeptOutOfTheBuffer)
{
    device.Initialize();
    auto& item = addHit("Hit");
    item.SetVolume(-300);
    // 500 is refused because it is above 0: the item keeps 500, while the buffer keeps its last
    // accepted -300 and reports InvalidParam.
    item.SetVolume(500);
    EXPECT_EQ(item.Volume(), 500) << "the item keeps what it was given";
    EXPECT_EQ(item.MainBuffer()->Volume(), -300);
    EXPECT_EQ(item.MainBuffer()->DXResult(), DSResult::InvalidParam);
    // A pan of 20000 and a frequency of 5 are refused in the same way; the buffer keeps 0 and the
    // wave's 44100.
    item.SetPan(20000);
    EXPECT_EQ(item.MainBuffer()->Pan(), 0);
    item.SetFrequency(5);
    EXPECT_EQ(item.MainBuffer()->Frequency(), 44100);
}

TEST_F(WaveListTest, ALoopedSoundRepeatsUntilStopped)
{
    device.Initialize();
    auto& item = addHit("Loop");
    item.SetLooped(true);
    playAt(item, 4000);
    // A looped item plays its main buffer and makes no duplicates; it sounds to the end of
    // everything pulled.
    EXPECT_TRUE(item.Duplicates().empty()) << "a looped sound plays its main buffer";
    sound.pullUntil(4000 + 5 * HitFrames);
    EXPECT_EQ(sound.soundingRun(4000), sound.frames() - 4000);

    sound.now();
    // After now(), stopping takes effect at frames + latency, so silence is expected from that
    // frame on.
    const uint64_t stoppedAt = sound.frames() + sound.latency();
    item.Stop();
    sound.pullUntil(stoppedAt + 4096);
    EXPECT_EQ(sound.onset(stoppedAt), -1);

    // Played 100 frames past the latency, then unlooped straight after now(), so clearing Looped
    // must silence it from quietFrom on.
    playAt(item, sound.frames() + sound.latency() + 100);
    sound.now();
    item.SetLooped(false);
    const uint64_t quietFrom = sound.frames() + sound.latency();
    sound.pullUntil(quietFrom + 4096);
    EXPECT_EQ(sound.onset(quietFrom), -1) << "changing Looped stops the sound";
}

TEST_F(WaveListTest, TheListFollowsItsDevice)
{
    auto& item = list.Items().Add();
    item.SetName("Hit");
    item.SetWave(test::constantWave(HitFrames, Level));

    // Initializing the device brings up items added earlier, each with its buffer made and its
    // sound loaded; Finalize drops the buffers and the collection forgets the device.
    device.Initialize();
    EXPECT_TRUE(item.Initialized());
    ASSERT_NE(item.MainBuffer(), nullptr);
    EXPECT_TRUE(item.MainBuffer()->Made()) << "opened with its sound loaded";
    EXPECT_EQ(list.Items().DXSound(), &device);

    device.Finalize();
    EXPECT_FALSE(item.Initialized());
    EXPECT_EQ(item.MainBuffer(), nullptr);
    EXPECT_EQ(list.Items().DXSound(), nullptr);

    // A kit loaded while the device is open can be played at once.
    TWaveCollection kit;
    // The first entry has an empty name, as in a saved kit; the kit is written to memory and
    // loaded into the list while the device is open.
    for (const char* name : {"", "Kick      [ ]", "Snare     [ ]"}) {
        auto& entry = kit.Add();
        entry.SetName(name);
        entry.SetWave(test::constantWave(HitFrames, Level));
    }
    MemoryStream bytes;
    writeKitStream(bytes, kit);
    device.Initialize();
    // Writing left the stream at its end, so it is rewound before loading.
    bytes.SetPosition(0);
    loadKitStream(bytes, list.Items());
    ASSERT_EQ(list.Items().Count(), 3);
    // Find looks the name up in lower case, ignoring letter case.
    auto& snare = list.Items().Find("snare     [ ]");
    EXPECT_TRUE(snare.Initialized());
    snare.SetVolume(-500 * 2);
    playAt(snare, 6000);
    sound.pullUntil(6000 + HitFrames + 100);
    // 10 dB down: 8000 x 10^(-1000 / 2000) = 8000 x 0.31623 = 2529.82.
    EXPECT_EQ(sound.left(6010), 2530);

    // Another list joining the open device is ready at once.
    TDXWaveList late;
    // This item has no name and is added before the list joins the device; joining makes it ready,
    // and leaving takes it down again.
    auto& lateItem = late.Items().Add();
    lateItem.SetWave(test::constantWave(HitFrames, Level));
    late.SetDXSound(&device);
    EXPECT_TRUE(lateItem.Initialized());
    EXPECT_TRUE(lateItem.MainBuffer()->Made());
    late.SetDXSound(nullptr);
    EXPECT_FALSE(lateItem.Initialized());
}

TEST_F(WaveListTest, ADestroyedDeviceIsForgotten)
{
    auto own = std::make_unique<TDXSound>(&owner.form);
    TDXWaveList other;
    other.SetDXSound(own.get());
    auto& item = other.Items().Add();
    item.SetWave(test::constantWave(HitFrames, Level));
    own->Initialize();
    EXPECT_TRUE(item.Initialized());
    // Destroying the device clears the list's pointer and uninitializes its items, and a later
    // Play does not throw.
    own.reset();
    EXPECT_EQ(other.DXSound(), nullptr);
    EXPECT_FALSE(item.Initialized());
    EXPECT_NO_THROW(item.Play(false));
}

// The collection alone, without a device: names, order and settings.

TWaveCollection& named(TWaveCollection& kit, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        kit.Add().SetName(name);
    return kit;
}

TEST(WaveCollection, FindIgnoresLetterCaseLatin1Included)
{
    TWaveCollection kit;
    // 0xC4 and 0xE4 are the Latin-1 capital and small forms of one letter, so both find item 3;
    // the empty name finds item 0.
    named(kit, {"", "Snare     [ ]", "KICK      [ ]", "\xC4rger", "hi-hat"});
    const struct {
        const char* asked;
        int index;
    } cases[] = {
        {"snare     [ ]", 1},
        {"SNARE     [ ]", 1},
        {"kick      [ ]", 2},
        {"\xE4RGER", 3},
        {"\xC4RGER", 3},
        {"HI-HAT", 4},
        {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit.IndexOf(c.asked), c.index) << c.asked;
        EXPECT_EQ(&kit.Find(c.asked), &kit.Items(c.index)) << c.asked;
    }
}

TEST(WaveCollection, MissesAreMinusOneOrTheNotFoundError)
{
    TWaveCollection kit;
    named(kit, {"Snare", "Kick"});
    // A trailing space, a prefix, an absent name and an unmatched Latin-1 byte all miss: IndexOf
    // gives -1 and Find throws with the name in its message.
    for (const char* name : {"Snare ", "Kic", "Sample1", "\xDF"}) {
        EXPECT_EQ(kit.IndexOf(name), -1) << name;
        test::expectError<EWaveCollectionError>([&] { kit.Find(name); }, std::string("Wave '") + name + "' not found");
    }
}

TEST(WaveCollection, OfEqualNamesTheOneNamedLastIsFound)
{
    TWaveCollection kit;
    named(kit, {"Tom", "Clap", "TOM"});
    // Of two equal names, IndexOf finds the one given its name most recently: "TOM" at 2 at first,
    // then item 0 once it is renamed.
    EXPECT_EQ(kit.IndexOf("tom"), 2);
    kit.Items(0).SetName("Tom");
    EXPECT_EQ(kit.IndexOf("tom"), 0);
}

TEST(WaveCollection, RenamingMovesTheItemToItsNewName)
{
    TWaveCollection kit;
    named(kit, {"ab", "ac", "Old"});
    // Renaming drops the old name from the lookup and registers the new one at the same index,
    // leaving the other names untouched.
    kit.Items(2).SetName("New");
    EXPECT_EQ(kit.IndexOf("old"), -1);
    EXPECT_EQ(kit.IndexOf("new"), 2);
    kit.Items(0).SetName("ad");
    EXPECT_EQ(kit.IndexOf("ab"), -1);
    EXPECT_EQ(kit.IndexOf("ad"), 0);
    EXPECT_EQ(kit.IndexOf("ac"), 1);
}

TEST(WaveCollection, DeletingMovesLaterItemsDown)
{
    // Names of one length whose first letters agree share a hash bucket, so
    // deleting from the middle of a bucket is exercised too.
    TWaveCollection kit;
    named(kit, {"aa", "ab", "ac", "ad", "Bass"});
    // Deleting item 1 moves the later items down one place, and each item's Index() follows.
    kit.Delete(1);
    ASSERT_EQ(kit.Count(), 4);
    const struct {
        const char* name;
        int index;
    } cases[] = {{"aa", 0}, {"ab", -1}, {"ac", 1}, {"ad", 2}, {"bass", 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(kit.IndexOf(c.name), c.index) << c.name;
        if (c.index >= 0) {
            EXPECT_EQ(kit.Items(c.index).Index(), c.index) << c.name;
        }
    }
    // After Delete(0) the list is ac, ad, Bass, so Delete(2) removes Bass.
    kit.Delete(0);
    kit.Delete(2);
    EXPECT_EQ(kit.IndexOf("ac"), 0);
    EXPECT_EQ(kit.IndexOf("ad"), 1);
    EXPECT_EQ(kit.IndexOf("bass"), -1);
}

TEST(WaveCollection, ManyNamesAreAllFoundAtTheirIndexes)
{
    TWaveCollection kit;
    for (int i = 0; i < 2000; ++i)
        kit.Add().SetName("Inst" + std::to_string(i) + "[ ]");
    // Every seventh of 2000 names is looked up in upper case and must come back at its own index.
    for (int i = 0; i < 2000; i += 7)
        EXPECT_EQ(kit.IndexOf("INST" + std::to_string(i) + "[ ]"), i);
}

TEST(WaveCollection, ClearEmptiesTheListAndTheNames)
{
    TWaveCollection kit;
    named(kit, {"One", "Two"});
    kit.Clear();
    EXPECT_EQ(kit.Count(), 0);
    EXPECT_EQ(kit.IndexOf("one"), -1);
    // Clear empties the name lookup too, so "Two" added afterwards is found at 0.
    named(kit, {"Two"});
    EXPECT_EQ(kit.IndexOf("two"), 0);
}

TEST(WaveCollection, IndexesOutsideTheListAreRefused)
{
    TWaveCollection kit;
    named(kit, {"One"});
    // Both -1 and 1, which equals Count, are outside a one-item list and throw.
    for (int index : {-1, 1}) {
        EXPECT_THROW(kit.Items(index), Exception) << index;
        EXPECT_THROW(kit.Delete(index), Exception) << index;
    }
}

TEST(WaveCollectionItem, StartsSilentAndStoresItsSettings)
{
    TDXWaveList list;
    TWaveCollectionItem& item = list.Items().Add();
    EXPECT_EQ(&item.Collection(), &list.Items());
    EXPECT_EQ(list.Items().Owner(), &list);
    EXPECT_FALSE(item.Initialized());
    EXPECT_EQ(item.Name(), "");
    EXPECT_FALSE(item.Looped());
    EXPECT_EQ(item.MaxPlayingCount(), 0);
    EXPECT_EQ(item.Volume(), 0);
    EXPECT_EQ(item.Pan(), 0);
    EXPECT_EQ(item.Frequency(), 0);

    item.SetVolume(-4500);
    item.SetPan(10000);
    item.SetFrequency(22050);
    item.SetLooped(true);
    EXPECT_EQ(item.Volume(), -4500);
    EXPECT_EQ(item.Pan(), 10000);
    EXPECT_EQ(item.Frequency(), 22050);
    EXPECT_TRUE(item.Looped());

    const struct {
        int32_t given;
        int32_t stored;
    } limits[] = {{5, 5}, {0, 0}, {-1, 0}, {INT32_MIN, 0}};
    for (const auto& c : limits) {
        item.SetMaxPlayingCount(c.given);
        EXPECT_EQ(item.MaxPlayingCount(), c.stored) << c.given;
    }

    // Without an open device there is nothing to play and nothing fails.
    item.Play(false);
    item.Stop();
}

TEST(WaveCollectionItem, AssigningAWaveCopiesIt)
{
    TWaveCollection kit;
    TWaveCollectionItem& item = kit.Add();
    TWave wave;
    wave.SetPCM(8000, 8, 1, {1, 2, 3});
    item.SetWave(wave);
    // SetWave copied the wave, so changing the original afterwards leaves the item's data at 1.
    wave.Data()[0] = 50;
    EXPECT_EQ(item.Wave().Size(), 3);
    EXPECT_EQ(item.Wave().Data()[0], 1);
}

} // namespace
} // namespace dt
