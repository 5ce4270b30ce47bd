/*
 * Tests the sample slot bank as the sample editor's start-up sets it up. A fixture builds the
 * sequence window and the editor window over one shared Forms, with scripted dialogs, the slot
 * bank and a temporary working folder, and create() then runs the editor's FormCreate. The tests
 * check that every slot opens on Blank.wav from that folder, that playing a slot again restarts
 * its stream from the beginning, and that a missing Blank.wav raises an open error yet leaves
 * slots that refuse to play but stop and pan without throwing.
 */
#include "Expect.h"
#include "ScriptedDialogs.h"
#include "SoundRig.h"
#include "TempFolder.h"

#include "common/Errors.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/DXSound.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

using test::OfflineSound;

// The sample slots, and the sample editor that opens them as start-up
// creates it, after the main window, in a working folder of its own.
struct SlotsTest : ::testing::Test {
    OfflineSound sound;
    test::TempFolder folder{true};
    test::ScriptedDialogs dialogs;
    Forms forms;
    SlotBank bank;
    std::unique_ptr<TSequence> sequence;
    std::unique_ptr<TMainForm> editor;

    // Dialogs and the slot bank go into forms before any window is made, and each window is
    // registered in forms as soon as it exists; the editor is made last, with the sequence already
    // registered.
    void makeWindows()
    {
        forms.dialogs = &dialogs;
        forms.slotBank = &bank;
        sequence = std::make_unique<TSequence>(forms);
        forms.Sequence = sequence.get();
        editor = std::make_unique<TMainForm>(forms);
        forms.MainForm = editor.get();
    }

    void create()
    {
        makeWindows();
        editor->FormCreate();
    }

    // Drops the editor before the sequence, while the bank, forms and offline sound they were
    // built over are all still alive.
    ~SlotsTest() override
    {
        editor.reset();
        sequence.reset();
    }
};

TEST_F(SlotsTest, EverySlotStartsOnTheBlankFile)
{
    TWave blank;
    // 300 bytes of 8-bit mono at 22050 Hz; 0x80 is the silent midpoint of unsigned 8-bit PCM, so
    // the slots start out quiet.
    blank.SetPCM(22050, 8, 1, std::vector<uint8_t>(300, 0x80));
    folder.write("Blank.wav", test::wavBytes(blank));
    create();

    ASSERT_NE(bank.device(), nullptr);
    EXPECT_TRUE(bank.device()->Initialized());
    EXPECT_EQ(bank.device()->Options(), soGlobalFocus | soStickyFocus | soExclusive);
    for (int slot = 1; slot <= SlotBank::kSlotCount; ++slot) {
        const TAudioFileStream* stream = bank.find(slot);
        ASSERT_NE(stream, nullptr) << slot;
        EXPECT_EQ(stream->FileName(), "Blank.wav") << slot;
        EXPECT_EQ(stream->Pan(), 0) << slot;
        EXPECT_EQ(stream->Volume(), 0) << slot;
        EXPECT_EQ(stream->Frequency(), 22050) << slot;
        EXPECT_FALSE(stream->Playing()) << slot;
        EXPECT_TRUE(bank.empty(slot)) << slot;
        const music::SampleSlot value = bank.slot(slot);
        EXPECT_EQ(value.file, "Blank.wav") << slot;
        EXPECT_EQ(value.frequency, 22050) << slot;
        EXPECT_EQ(value.pitchCents, 0) << slot;
    }
    const WaveFormat primary = bank.device()->Primary().FormatInfo();
    EXPECT_EQ(primary.samplesPerSec, 44100u);
    // The primary buffer takes its bit depth from the blank file, but its rate and channel count
    // do not follow the file.
    EXPECT_EQ(primary.bitsPerSample, 8) << "the blank file's bits";
    EXPECT_EQ(primary.channels, 2);
}

TEST_F(SlotsTest, PlayingASlotTwiceStartsItOverEachTime)
{
    folder.write("Blank.wav", test::wavBytes(test::constantWave(100, 0)));
    folder.write("ramp.wav", test::wavBytes(test::rampWave(40000)));
    create();
    TAudioFileStream& slot = bank.stream(5);
    slot.SetFileName(folder.file("ramp.wav"));
    // With AutoUpdate off, the test calls Update() on the slot itself after each pull.
    slot.AutoUpdate = false;

    std::vector<uint64_t> starts;
    for (int hit = 0; hit < 2; ++hit) {
        // Moves the clock to the end of what has been pulled, so the play made next is heard
        // latency() frames later, at the frame recorded just below.
        sound.now();
        starts.push_back(sound.frames() + sound.latency());
        // The ramp is 40000 frames long and each hit gets only three pulls of 2205 frames (6615
        // frames), so the second play comes while the first is still sounding.
        bank.play(5);
        for (int period = 0; period < 3; ++period) {
            sound.pull(2205);
            slot.Update();
        }
    }
    sound.pull(2205);
    // The ramp's first sample is 1, so hearing 1 at both recorded frames shows that each play
    // started the stream from position 0.
    for (uint64_t start : starts)
        EXPECT_EQ(sound.left(start), 1) << start;
    // Ten frames into the second hit the ramp reads 11, so the second play runs from its own start
    // rather than carrying on from the first.
    EXPECT_EQ(sound.left(starts[1] + 10), 11);
}

TEST_F(SlotsTest, AMissingBlankFileLeavesSlotsThatAnswerSafely)
{
    // No Blank.wav is written, so FormCreate throws EFOpenError; the slots must exist all the same
    // and answer every call below.
    makeWindows();
    test::expectError<EFOpenError>([&] { editor->FormCreate(); }, "Cannot open file Blank.wav");
    for (int slot = 1; slot <= SlotBank::kSlotCount; ++slot) {
        ASSERT_NE(bank.find(slot), nullptr) << slot;
        TAudioFileStream& stream = bank.stream(slot);
        EXPECT_FALSE(bank.empty(slot)) << slot << ": a slot without a file is not free for a sound";
        EXPECT_EQ(stream.FileName(), "") << slot;
        EXPECT_THROW(stream.Play(), EAudioStreamError) << slot;
        EXPECT_THROW(stream.SetPosition(0), EAudioStreamError) << slot;
        EXPECT_NO_THROW(stream.Stop()) << slot;
        EXPECT_EQ(stream.Frequency(), 0) << slot;
        EXPECT_NO_THROW(stream.SetPan(100)) << slot;
        EXPECT_FALSE(stream.Playing()) << slot;
    }
}

} // namespace
} // namespace dt
