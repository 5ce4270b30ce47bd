/*
 * Tests for the sample drawer, the sample editor, the slot bank and the kit maker, each driven
 * through its form's handlers. Every test works through the `program` that `ProgramTest` builds.
 * File pickers and yes/no questions are answered in advance by pushing onto `dialogs`, and files
 * are written into and read back from `folder`. `Samples` reaches the drawer, the editor and the
 * slot streams, and `KitMaker` adds the kit maker form and reads saved kits back. `KitMakerHeard`
 * adds an offline mixer so a test can check that a sound is actually heard.
 */
#include "Expect.h"
#include "ProgramTest.h"

#include "app/Program.h"
#include "common/Errors.h"
#include "common/HandlerGuard.h"
#include "kits/KitFile.h"
#include "kits/KitList.h"
#include "kits/KitMaker.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/Wave.h"
#include "tests/sound/SoundRig.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dt {
namespace {

using test::kitName;

// Builds mono 16-bit little-endian PCM data for a square wave of `frames` frames, two bytes per
// frame, with a period of 50 frames.
std::vector<uint8_t> toneData(int frames)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < frames; ++i) {
        // Frames 0 to 24 of each period are +8000 and frames 25 to 49 are -8000.
        const int16_t v = static_cast<int16_t>(i % 50 < 25 ? 8000 : -8000);
        // Low byte first: +8000 is 0x1F40, which is pushed as 0x40 and then 0x1F.
        data.push_back(static_cast<uint8_t>(v & 0xFF));
        data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return data;
}

class Samples : public test::ProgramTest {
protected:
    TSamples* drawer = nullptr;
    TMainForm* editor = nullptr;

    void SetUp() override
    {
        // The base setup must run first, since it builds the `program` whose forms are read below.
        ProgramTest::SetUp();
        drawer = program.forms.Samples;
        editor = program.forms.MainForm;
    }

    // Writes a mono 16-bit tone lasting a tenth of a second at `rate` and returns its path. For
    // example, 22050 gives 2205 frames, which is 4410 bytes.
    std::string writeTone(const std::string& name, int rate)
    {
        TWave wave;
        wave.SetPCM(static_cast<uint32_t>(rate), 16, 1, toneData(rate / 10));
        wave.SaveToFile(folder.file(name));
        return folder.file(name);
    }
    TAudioFileStream& slot(int i) { return program.forms.slotBank->stream(i); }
};

TEST_F(Samples, SlotButtonsStandInGroupsOfFour)
{
    const struct {
        int slot, top;
    } cases[] = {{1, 0}, {4, 75}, {5, 106}, {32, 817}};
    for (const auto& c : cases)
        EXPECT_EQ(TSamples::ButtonTop(c.slot), c.top) << c.slot;
    // `SampleButtons` is zero-based, so index 6 is the button for slot 7.
    EXPECT_EQ(drawer->SampleButtons[6].caption(), "Sample 7");
}

// The buttons' captions are the slot bank's names of the slots: whoever
// names a slot there, the drawer shows it.
TEST_F(Samples, TheButtonsShowTheSlotNamesTheBankKeeps)
{
    SlotBank& bank = *program.forms.slotBank;
    EXPECT_EQ(bank.caption(3), "Sample 3");
    bank.setCaption(3, "snare");
    EXPECT_EQ(bank.caption(3), "snare");
    EXPECT_EQ(drawer->SampleButtons[2].caption(), "snare");
    EXPECT_EQ(drawer->SampleButtons[3].caption(), "Sample 4");
    // Slot captions are numbered from 1 and the bank holds 32 slots, so 33 is out of range.
    EXPECT_THROW(bank.setCaption(33, "x"), std::out_of_range);
}

TEST_F(Samples, ChoosingSlotSevenOpensTheEditorOnIt)
{
    // The pan is set on the stream before selecting, so the test can check that the editor reads
    // it in: -1500 is shown as -15 on the knob.
    slot(7).SetPan(-1500);
    drawer->Select_Sample(7);
    EXPECT_EQ(s->ComboBox1.text(), "Sample7");
    EXPECT_EQ(drawer->Label1.caption(), "7");
    EXPECT_EQ(editor->Label3.caption(), "7");
    EXPECT_EQ(editor->ActiveSample, 7);
    EXPECT_TRUE(editor->window.visible());
    EXPECT_EQ(editor->window.caption(), "Sample 7 : Blank.wav");
    EXPECT_EQ(editor->window.left(), s->window.left());
    EXPECT_EQ(editor->PanTrackBar.Value(), -15);
    // Choosing a number changes only the drawer's label; the editor stays on slot 7.
    drawer->Select_number(3);
    EXPECT_EQ(drawer->Label1.caption(), "3");
    EXPECT_EQ(editor->ActiveSample, 7);
}

TEST_F(Samples, OpeningAFileTunesTheControlsToIt)
{
    drawer->Select_Sample(2);
    dialogs.openAnswers.push_back(writeTone("longname_tone.wav", 22050));
    // Through the guard, as the menu's view runs it.
    ASSERT_TRUE(guarded(dialogs, [&] { editor->FileOpenClick(); }));
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    // The pitch bar and the slot's base frequency both take the file's own rate.
    EXPECT_EQ(editor->FrequencyTrackBar.position(), 22050);
    EXPECT_EQ(program.forms.slotBank->slot(2).baseFrequency, 22050);
    EXPECT_EQ(editor->PanTrackBar.Value(), 0);
    EXPECT_EQ(editor->VolumeTrackBar.Value(), 0);
    EXPECT_TRUE(editor->FrequencyTrackBar.enabled());
    EXPECT_EQ(drawer->SampleButtons[1].caption(), "longname");
    EXPECT_EQ(slot(2).FileName(), folder.file("longname_tone.wav"));
}

TEST_F(Samples, ABadFileLeavesTheControlsClosed)
{
    drawer->Select_Sample(4);
    folder.write("bad.wav", "not a wave at all");
    dialogs.openAnswers.push_back(folder.file("bad.wav"));
    // A file that is not a wave raises `EWaveStreamError` with this message, and the editor's
    // controls stay disabled.
    test::expectError<EWaveStreamError>([&] { editor->FileOpenClick(); }, "Wave is invalid");
    EXPECT_FALSE(editor->PlayButton.enabled());
    EXPECT_FALSE(editor->FrequencyTrackBar.enabled());
    // The slot holds no file until another is chosen: not the one it had,
    // which would go on sounding under the new name.
    EXPECT_EQ(slot(4).FileName(), "");
}

TEST_F(Samples, SemitonesShiftFromTheBase)
{
    drawer->Select_Sample(1);
    editor->Image2Click();
    // On a blank slot the arrow changes nothing, so the pitch stays 0 cents.
    EXPECT_EQ(program.forms.slotBank->slot(1).pitchCents, 0) << "arrows do nothing on a blank slot";

    dialogs.openAnswers.push_back(writeTone("tone.wav", 22050));
    editor->FileOpenClick();
    editor->Image2Click();
    editor->Image2Click();
    // Two steps up and one down leave the pitch at +100 cents.
    editor->Image1Click();
    EXPECT_EQ(program.forms.slotBank->slot(1).pitchCents, 100);
    // One semitone above 22050 Hz: 22050 × 2^(1/12) ≈ 23361.2, which gives 23361.
    EXPECT_EQ(slot(1).Frequency(), 23361);
    EXPECT_EQ(editor->FrequencyTrackBar.position(), 23361);
    for (int i = 0; i < 11; ++i)
        editor->Image2Click();
    // Eleven more steps make 12 semitones, one octave: 22050 × 2 = 44100.
    EXPECT_EQ(slot(1).Frequency(), 44100);
    slot(1).Stop();
}

TEST_F(Samples, VolumeAboveZeroIsRefusedSilently)
{
    drawer->Select_Sample(3);
    editor->VolumeTrackBar.SetValue(-10);
    ASSERT_TRUE(guarded(dialogs, [&] { editor->VolumeTrackBarChange(); }));
    // The knob value is multiplied by 100 to give the stream volume, so -10 gives -1000.
    EXPECT_EQ(slot(3).Volume(), -1000);
    editor->VolumeTrackBar.SetValue(40);
    // Through the guard, as the knob's view runs it: neither an error box
    // nor any other message.
    EXPECT_TRUE(guarded(dialogs, [&] { editor->VolumeTrackBarChange(); }));
    // A knob value above zero leaves the previous volume, -1000, in place.
    EXPECT_EQ(slot(3).Volume(), -1000);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

// The pan knob runs from -40 to 40 and pans the slot shown by hundreds; the
// pitch bar sets the slot's frequency within 4410 ... 44100 Hz.  Other
// slots keep theirs.
TEST_F(Samples, ThePanKnobAndThePitchBarTuneTheSlotShown)
{
    drawer->Select_Sample(6);
    dialogs.openAnswers.push_back(writeTone("tone.wav", 22050));
    ASSERT_TRUE(guarded(dialogs, [&] { editor->FileOpenClick(); })) << dialogs.lastError();
    // Slot 5 gets its own pan and frequency, so the test can check later that tuning slot 6 does
    // not touch them.
    slot(5).SetPan(-300);
    slot(5).SetFrequency(11025);

    const struct {
        double knob;
        int pan;
    } pans[] = {
        {-40, -4000}, {-7.5, -750}, {0, 0}, {33, 3300}, {40, 4000}, {55, 4000}, {-90, -4000},
    };
    for (const auto& c : pans) {
        editor->PanTrackBar.SetValue(c.knob);
        editor->PanTrackBar.OnChange();
        EXPECT_EQ(slot(6).Pan(), c.pan) << c.knob;
    }
    const struct {
        int moved;
        int frequency;
    } pitches[] = {
        {11025, 11025}, {44100, 44100}, {4410, 4410}, {30000, 30000}, {50000, 44100}, {1000, 4410},
    };
    for (const auto& c : pitches) {
        editor->FrequencyTrackBar.userMoved(c.moved);
        EXPECT_EQ(editor->FrequencyTrackBar.position(), c.frequency) << c.moved;
        EXPECT_EQ(slot(6).Frequency(), c.frequency) << c.moved;
    }
    EXPECT_EQ(slot(5).Pan(), -300);
    EXPECT_EQ(slot(5).Frequency(), 11025);
    EXPECT_EQ(program.forms.slotBank->slot(6).baseFrequency, 22050) << "the bar moves no base frequency";
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    slot(6).Stop();
}

class KitMaker : public Samples {
protected:
    TMakit* maker = nullptr;
    void SetUp() override
    {
        Samples::SetUp();
        maker = program.forms.Makit;
    }
    // Reads a saved kit file from `folder` into a new collection, which the caller then owns.
    std::unique_ptr<TWaveCollection> savedKit(const std::string& file)
    {
        auto kit = std::make_unique<TWaveCollection>();
        loadKitFile(folder.file(file), *kit);
        return kit;
    }
};

// The program's sounds play through an offline mixer and are heard in its
// pulled output.
class KitMakerHeard : public KitMaker {
protected:
    test::OfflineSound sound;
};

TEST_F(KitMaker, WithoutTemplateEveryRowIsBlank)
{
    // Answering No to the template question gives blank rows.
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    ASSERT_EQ(maker->Rows.size(), 16u);
    EXPECT_EQ(maker->Rows[0]->name.text(), "Kick");
    EXPECT_EQ(dialogs.messages[0].text, "Do you wish to template the current drum kit?");
    dialogs.saveAnswers.push_back(folder.file("new.dxg"));
    maker->Save_libraryClick();
    const auto saved = savedKit("new.dxg");
    const TWaveCollection& kit = *saved;
    // The saved kit has 17 items: item 0 has no name, and items 1 to 16 carry the names listed in
    // the main form's combo box.
    ASSERT_EQ(kit.Count(), 17);
    EXPECT_EQ(kit.Items(0).Name(), "");
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(kit.Items(i).Name(), s->ComboBox1.item(i));
    EXPECT_FALSE(maker->window.visible());
}

TEST_F(KitMakerHeard, WithTemplateTheSoundsAreCopied)
{
    dialogs.answers.push_back(UserDialogs::Answer::Yes);
    s->KitMakeClick();
    for (int a = 1; a <= 16; ++a)
        EXPECT_TRUE(folder.exists("temp/" + std::to_string(a) + ".wav")) << a;
    maker->Rows[0]->name.setText("Bass");
    maker->Rows[1]->name.setText("TenLetters");
    maker->ToolButton5Click();
    // Each click adds a row named "Samp". After two clicks the rows run to index 17, and that last
    // row is the one selected.
    maker->ToolButton5Click();
    EXPECT_EQ(maker->Rows[16]->name.text(), "Samp");
    EXPECT_EQ(maker->SelectedRow, 17);
    dialogs.saveAnswers.push_back(folder.file("made.dxg"));
    maker->Save_libraryClick();
    const auto made = savedKit("made.dxg");
    const TWaveCollection& kit = *made;
    ASSERT_EQ(kit.Count(), 19);
    // Stored names are padded to ten characters and followed by "[ ]". The item index is the row
    // index plus 1.
    EXPECT_EQ(kit.Items(1).Name(), "Bass      [ ]");
    EXPECT_EQ(kit.Items(2).Name(), "TenLetters[ ]");
    EXPECT_EQ(kit.Items(17).Name(), "Samp      [ ]");
    EXPECT_EQ(kit.Items(18).Name(), "Samp      [ ]");
    // Row 3's sound is a copy of the template's third sound.
    EXPECT_TRUE(kit.Items(3).Wave() == s->DXWaveList1.Items().Items(3).Wave());

    // The new kit loads with "Drum Kit Library" and plays: its first sound,
    // the template's kick under a new name, is heard on the first step.
    dialogs.openAnswers.push_back(folder.file("made.dxg"));
    ASSERT_TRUE(guarded(dialogs, [&] { s->SoundLibrary1Click(); })) << dialogs.lastError();
    EXPECT_EQ(s->KitFileName, "made.dxg");
    EXPECT_EQ(s->KitLastIndex, 18);
    EXPECT_EQ(s->ComboBox1.item(1), kitName("Bass"));
    EXPECT_EQ(s->ComboBox1.item(18), kitName("Samp"));
    ASSERT_EQ(program.forms.Kit_List->Labels.size(), 18u);
    EXPECT_EQ(program.forms.Kit_List->Labels[0]->caption(), "Bass");
    // The grid cell is set to the new kit's first sound, so that the step plays "Bass".
    s->StringGrid1.setCell(1, 2, kitName("Bass"));
    s->BitBtn3Click();
    sound.now();
    const uint64_t from = sound.frames();
    s->DXTimer2.OnTimer();
    // Output is pulled past the mixer's latency plus 4096 frames. A negative onset means nothing
    // was heard after `from`.
    sound.pullUntil(from + sound.latency() + 4096);
    EXPECT_GE(sound.onset(from), 0) << "the new kit's sound was not heard";
    s->BitBtn4Click();
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(KitMaker, TheDotsButtonReplacesOnlyItsRow)
{
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    const std::string tone = writeTone("tone.wav", 44100);
    dialogs.openAnswers.push_back(tone);
    // Row 4's "..." button opens a file into wave item 5 and `SamplePaths[5]`, because item 0 is
    // reserved for the kit.
    maker->GetButtonTag(4);
    EXPECT_EQ(maker->SelectedRow, 4);
    EXPECT_TRUE(maker->Rows[4]->radio.checked());
    EXPECT_EQ(maker->SamplePaths[5], tone);
    EXPECT_NE(maker->DXWaveList1.Items().Items(5).Wave().Size(), maker->DXWaveList1.Items().Items(4).Wave().Size());
    // Item 6 keeps the same size as untouched item 4, which shows that only row 4 was replaced.
    EXPECT_EQ(maker->DXWaveList1.Items().Items(6).Wave().Size(), maker->DXWaveList1.Items().Items(4).Wave().Size());
    maker->PlayClick();
    EXPECT_EQ(maker->Player->FileName(), tone);
    maker->Player->Stop();
}

TEST_F(KitMaker, SoundsAKitCannotPlayAreRefusedAndTheRowKept)
{
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    const auto before = maker->DXWaveList1.Items().Items(3).Wave();
    // (Wider samples are converted: SoundFormatsTest.)
    const struct {
        const char* name;
        uint16_t bits;
        uint16_t channels;
    } cases[] = {
        {"zero.wav", 16, 0},
    };
    for (const auto& c : cases) {
        TWave wave;
        // A header with zero channels cannot be played, so it must be refused.
        wave.SetPCM(44100, c.bits, c.channels, std::vector<uint8_t>(120, 1));
        wave.SaveToFile(folder.file(c.name));
        dialogs.openAnswers.push_back(folder.file(c.name));
        EXPECT_THROW(maker->GetButtonTag(2), EWaveStreamError) << c.name;
        EXPECT_TRUE(maker->DXWaveList1.Items().Items(3).Wave() == before) << c.name;
        // After a refusal, both the stored wave and the path stay as they were before the attempt.
        EXPECT_EQ(maker->SamplePaths[3], "Blank.wav");
    }
    // This file has a RIFF/WAVE header followed by junk, which is rejected as an invalid wave.
    folder.write("text.wav", "RIFF????WAVEjunk");
    dialogs.openAnswers.push_back(folder.file("text.wav"));
    test::expectError<EWaveStreamError>([&] { maker->GetButtonTag(2); }, "Wave is invalid");
    EXPECT_TRUE(maker->DXWaveList1.Items().Items(3).Wave() == before);
    EXPECT_EQ(maker->SamplePaths[3], "Blank.wav");
    EXPECT_EQ(maker->Rows[2]->name.text(), "Snare");
}

// A kit stores names of ten characters and "[ ]": longer names typed in a
// row or taken from a dropped file are cut, shorter ones padded.
TEST_F(KitMaker, NamesAreCutOrPaddedToTenCharacters)
{
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    maker->DropFiles({writeTone("averylongsoundname.wav", 44100)});
    ASSERT_EQ(maker->Rows.size(), 17u);
    // A dropped file makes a new row named from the file's first ten characters.
    EXPECT_EQ(maker->Rows[16]->name.text(), "averylongs");
    const struct {
        size_t row;
        const char* typed;
        const char* stored;
    } cases[] = {
        {0, "ElevenChars", "ElevenChar[ ]"},
        {1, "Exactly10c", "Exactly10c[ ]"},
        {2, "Hi", "Hi        [ ]"},
        {3, "", "          [ ]"},
        {4, "A name far longer than ten", "A name far[ ]"},
    };
    for (const auto& c : cases)
        maker->Rows[c.row]->name.setText(c.typed);
    dialogs.saveAnswers.push_back(folder.file("names.dxg"));
    ASSERT_TRUE(guarded(dialogs, [&] { maker->Save_libraryClick(); })) << dialogs.lastError();
    const auto saved = savedKit("names.dxg");
    ASSERT_EQ(saved->Count(), 18);
    for (const auto& c : cases)
        EXPECT_EQ(saved->Items(static_cast<int>(c.row) + 1).Name(), c.stored) << c.typed;
    EXPECT_EQ(saved->Items(17).Name(), "averylongs[ ]");
}

// Rows 1 to 100 may hold sounds of their own; past them, dropping, "..."
// and "Listern" say so and change nothing.
TEST_F(KitMaker, AKitHoldsAtMostAHundredSoundsWithFiles)
{
    const std::string limit = "A kit made here holds at most 100 sounds with files of their own.";
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    // Earlier messages, such as the template question, are cleared so that the counts below
    // include only limit messages.
    dialogs.messages.clear();
    while (maker->Rows.size() < 98)
        maker->ToolButton5Click();
    const std::string tone = writeTone("tone.wav", 44100);
    ASSERT_TRUE(guarded(dialogs, [&] { maker->DropFiles({tone, tone, tone}); })) << dialogs.lastError();
    // Starting from 98 rows, the first two dropped files fill rows 99 and 100. The third is
    // refused with a single message and makes no row.
    ASSERT_EQ(maker->Rows.size(), 100u) << "the third dropped file made a row";
    EXPECT_EQ(maker->SamplePaths[100], tone);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, limit);

    const std::string other = writeTone("other.wav", 22050);
    dialogs.openAnswers.push_back(other);
    // Replacing the sound of row 100, which is within the limit, is allowed.
    ASSERT_TRUE(guarded(dialogs, [&] { maker->GetButtonTag(99); })) << dialogs.lastError();
    EXPECT_EQ(maker->SamplePaths[100], other);

    maker->ToolButton5Click();
    // Adding a 101st row is allowed, but that row may not hold a sound of its own.
    ASSERT_EQ(maker->Rows.size(), 101u);
    dialogs.openAnswers.push_back(tone);
    EXPECT_TRUE(guarded(dialogs, [&] { maker->GetButtonTag(100); })) << dialogs.lastError();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, limit);
    // The refused file leaves row 100's sound unchanged.
    EXPECT_EQ(maker->SamplePaths[100], other);
    EXPECT_TRUE(guarded(dialogs, [&] { maker->PlayClick(); })) << dialogs.lastError();
    // Playing also gives the limit message, and it is counted as a message, not as an error.
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[2].text, limit);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(KitMaker, SavingWhereNothingCanBeWrittenSaysSoAndLeavesNoFile)
{
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    dialogs.saveAnswers.push_back(folder.file("missing/dir/kit.dxg"));
    test::expectError<EFCreateError>([&] { maker->Save_libraryClick(); },
                                     "Cannot create file " + folder.file("missing/dir/kit.dxg"));
    // The failed save creates no directories at all, not even the first level of the missing path.
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
}

} // namespace
} // namespace dt
