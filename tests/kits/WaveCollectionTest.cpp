/*
 * Checks TWaveCollection's name lookup and indexing, and TWaveCollectionItem's settings. IndexOf
 * and Find match whole names without regard to letter case, Latin-1 letters included. Lookups must
 * stay right through renaming, deletion and clearing, which shift or drop items, and among equal
 * names the one named last wins. Indexes outside the list throw, and an item stores its own copy
 * of a wave.
 */
#include "sound/WaveCollection.h"
#include "common/Errors.h"
#include "tests/support/Expect.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace dt {
namespace {

// Adds one item per name, in order, so item i holds the i-th name.
TWaveCollection& named(TWaveCollection& kit, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        kit.Add().SetName(name);
    return kit;
}

TEST(WaveCollection, FindIgnoresLetterCaseLatin1Included)
{
    TWaveCollection kit;
    // \xC4 and \xE4 are the upper and lower case of one Latin-1 letter; the empty name belongs to
    // item 0.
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
        // Find must return the very item that IndexOf locates.
        EXPECT_EQ(&kit.Find(c.asked), &kit.Items(c.index)) << c.asked;
    }
}

TEST(WaveCollection, MissesAreMinusOneOrTheNotFoundError)
{
    TWaveCollection kit;
    named(kit, {"Snare", "Kick"});
    // A trailing space, a prefix, an unused name and a Latin-1 byte that no name holds all miss.
    for (const char* name : {"Snare ", "Kic", "Sample1", "\xDF"}) {
        EXPECT_EQ(kit.IndexOf(name), -1) << name;
        test::expectError<EWaveCollectionError>([&] { kit.Find(name); }, std::string("Wave '") + name + "' not found");
    }
}

TEST(WaveCollection, OfEqualNamesTheOneNamedLastIsFound)
{
    TWaveCollection kit;
    named(kit, {"Tom", "Clap", "TOM"});
    EXPECT_EQ(kit.IndexOf("tom"), 2);
    // Naming item 0 again makes it the one named last, so lookup follows the order of naming, not
    // the order of indexes.
    kit.Items(0).SetName("Tom");
    EXPECT_EQ(kit.IndexOf("tom"), 0);
}

TEST(WaveCollection, RenamingMovesTheItemToItsNewName)
{
    TWaveCollection kit;
    named(kit, {"ab", "ac", "Old"});
    kit.Items(2).SetName("New");
    EXPECT_EQ(kit.IndexOf("old"), -1);
    EXPECT_EQ(kit.IndexOf("new"), 2);
    // The old name must leave the lookup even when other names begin alike.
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
    // Removes "ab": "ac", "ad" and "Bass" move down one, and each item's own Index() must follow.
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
    // The list is now aa, ac, ad, Bass. Deleting 0 leaves ac, ad, Bass, and deleting 2 then
    // removes Bass.
    kit.Delete(0);
    kit.Delete(2);
    EXPECT_EQ(kit.IndexOf("ac"), 0);
    EXPECT_EQ(kit.IndexOf("ad"), 1);
    EXPECT_EQ(kit.IndexOf("bass"), -1);
}

TEST(WaveCollection, ManyNamesAreAllFoundAtTheirIndexes)
{
    TWaveCollection kit;
    // 2000 names, looked up in upper case at every seventh index.
    for (int i = 0; i < 2000; ++i)
        kit.Add().SetName("Inst" + std::to_string(i) + "[ ]");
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
    named(kit, {"Two"});
    EXPECT_EQ(kit.IndexOf("two"), 0);
}

TEST(WaveCollection, IndexesOutsideTheListAreRefused)
{
    TWaveCollection kit;
    named(kit, {"One"});
    // -1 and 1 lie just outside a one-item list.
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
    // Three bytes of 8-bit mono PCM at 8000 Hz.
    wave.SetPCM(8000, 8, 1, {1, 2, 3});
    item.SetWave(wave);
    // Changing the original after the assignment must not reach the item's copy.
    wave.Data()[0] = 50;
    EXPECT_EQ(item.Wave().Size(), 3);
    EXPECT_EQ(item.Wave().Data()[0], 1);
}

} // namespace
} // namespace dt
