/*
 * Tests rendering the play list into one wave file. Each test builds patterns with TestPattern and
 * addPattern from the RenderRig fixture and starts a render. It then checks the frames where sound
 * starts, the fake dialogs' records, the working folder, and whether controls are enabled or
 * visible afterwards. Expected frame lists come from framesOfSteps with the per-step frame counts
 * FramesAt60 and FramesAt30, so repeats and tempo changes show up as runs of steps. watchSong
 * keeps the song seen at the first ProcessMessages call, because the window's own Song is empty
 * again once a render ends.
 */
#include "RenderRig.h"

#include "common/Errors.h"
#include "render/RenderPlan.h"

#include <filesystem>
#include <optional>

namespace dt {
namespace {

using test::cell;
using test::kitName;
using test::Rendered;
using test::TestPattern;
using Method = TForm1::MixMethod;

// Adds two helpers to the render rig: a steady 16-step pattern, and a hook that records the song a
// render is working on.
class SongRender : public test::RenderRig {
protected:
    // A 16-step pattern with a kick in channel 1 and a hat in channel 6 on
    // every step.
    TestPattern kickAndHat(const std::string& name, int tempo = 60, int loops = 1)
    {
        // The pattern's tempo and loop count go into the song, so callers can vary them and get a
        // different number or length of steps.
        TestPattern pattern{name};
        pattern.tempo = tempo;
        pattern.loops = loops;
        // Steps run from 1 to 16, and the cells map is keyed by (step, channel).
        for (int step = 1; step <= 16; ++step) {
            pattern.cells[{step, 1}] = cell("Kick");
            pattern.cells[{step, 6}] = cell("ClsHiat");
        }
        return pattern;
    }
    // The song as the render window received it.
    std::optional<music::Timeline> songSeen;
    // Replaces any ProcessMessages hook set earlier, so a test that also needs its own hook cannot
    // use this one as well.
    void watchSong()
    {
        form1->ProcessMessages = [this] {
            // Only the first call records the song; later calls would see it as rendering goes on
            // and would not replace it.
            if (!songSeen)
                songSeen = form1->Song;
        };
    }
};

// Steps of 2 x d ms start a whole number of frames apart at 44 100 Hz:
// knob 60 is 0.12 s = 5292 frames, knob 30 is 0.06 s = 2646 frames.
constexpr size_t FramesAt60 = 5292;
constexpr size_t FramesAt30 = 2646;

// The first frames of runs of (frames per step, steps), from frame 0.
std::vector<size_t> framesOfSteps(std::initializer_list<std::pair<size_t, int>> runs)
{
    // Each run starts where the previous one ended, with its steps spaced by its own length. For
    // example, {{5292, 2}, {2646, 2}} gives 0, 5292, 10584, 13230.
    std::vector<size_t> frames;
    size_t start = 0;
    for (const auto& [length, steps] : runs) {
        for (int i = 0; i < steps; ++i)
            frames.push_back(start + static_cast<size_t>(i) * length);
        // Moves past the whole run so the next run's first step follows this run's last step.
        start += static_cast<size_t>(steps) * length;
    }
    return frames;
}

TEST_F(SongRender, AnEmptyPlayListRendersNothing)
{
    // An empty song list must stop before any save dialog opens and leave both buttons usable.
    s->RendorClick();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "The play list is empty: there is nothing to export.");
    EXPECT_EQ(dialogs.messages[0].caption, "Render");
    EXPECT_TRUE(dialogs.saveRequests.empty());
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_TRUE(s->BitBtn7.enabled());
    EXPECT_FALSE(form1->window.visible());
}

TEST_F(SongRender, TheSaveDialogAndWhatACancelLeaves)
{
    // No save answer is queued for this request, so the test sees only what the dialog was asked
    // and what is left once no file is chosen.
    addPattern(kickAndHat("a"));
    s->RendorClick();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const auto& request = dialogs.saveRequests[0];
    EXPECT_EQ(request.title, "Save As One Big Lovely WAV File");
    // WAV first, the compressed types after it, all files last.
    EXPECT_EQ(request.filter.rfind("Audio files (*.wav)|*.WAV|FLAC (*.flac)|*.flac|Ogg Vorbis (*.ogg)|*.ogg|", 0), 0u)
        << request.filter;
    EXPECT_TRUE(request.filter.ends_with("|All files (*.*)|*.*")) << request.filter;
    EXPECT_EQ(request.defaultExtension, ".wav");
    EXPECT_FALSE(request.mustExist);
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_TRUE(s->BitBtn7.enabled());
    EXPECT_TRUE(form1->Song.steps.empty());
    EXPECT_FALSE(s->ProgressBar1.visible());
    EXPECT_FALSE(folder.exists("work1.tmp"));
}

TEST_F(SongRender, KickAndHatLandOnTheSameFramesEveryStep)
{
    addPattern(kickAndHat("a"));
    const Rendered out = render();
    // Sixteen steps of 5292 frames: the last step starts at 15 x 5292 = 79380.
    const auto expected = framesOfSteps({{FramesAt60, 16}});
    EXPECT_EQ(expected[15], 79380u); // 1.80 s
    // Channel 0 and channel 1 must both sound at every step start, so neither sound drifts against
    // the other.
    EXPECT_EQ(test::soundingFrames(out, 0), expected);
    EXPECT_EQ(test::soundingFrames(out, 1), expected);
    EXPECT_EQ(out.left(0), 1000);
    EXPECT_EQ(out.right(0), 100);
    // The file ends where the last sound ends.
    EXPECT_EQ(out.frames(), 79381u);
    EXPECT_FALSE(folder.exists("work1.tmp"));
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_TRUE(form1->Song.steps.empty());
    EXPECT_FALSE(form1->window.visible());
    EXPECT_FALSE(s->ProgressBar1.visible());
}

TEST_F(SongRender, AFileChosenOverTheWorkFileIsKept)
{
    // The chosen file has the work file's name, and it must still hold the full 79381 frames
    // afterwards.
    addPattern(kickAndHat("a"));
    // (One way of mixing only: the other would make a new work file.)
    EXPECT_EQ(render("work1.tmp", Method::SoundBySound).frames(), 79381u);
}

TEST_F(SongRender, RepeatsAndTempoChangesFollowOneAnother)
{
    addPattern(kickAndHat("twice", 60, 2));
    Rendered out = render("twice.wav");
    const auto frames = test::soundingFrames(out, 0);
    ASSERT_EQ(frames.size(), 32u);
    // The second pass begins straight after the first: 16 x 5292 = 84672.
    EXPECT_EQ(frames[16], 84672u); // 1.92 s

    s->SongList.clear();
    addPattern(kickAndHat("slow", 60));
    addPattern(kickAndHat("fast", 30));
    out = render("two.wav");
    // The slow pattern's 16 steps of 5292 frames come first, then the fast one's 16 steps of 2646
    // frames.
    EXPECT_EQ(test::soundingFrames(out, 0), framesOfSteps({{FramesAt60, 16}, {FramesAt30, 16}}));
}

TEST_F(SongRender, LevelsScaleKitSounds)
{
    TestPattern pattern{"levels"};
    const char levels[] = {' ', '1', '5', '9', '0'};
    for (int i = 0; i < 5; ++i)
        pattern.cells[{1 + 2 * i, 2}] = cell("Snare", levels[i]);
    addPattern(pattern);
    const Rendered out = render();
    // Nine steps at the default tempo 60. Indices 0, 2, 4, 6 and 8 are the odd steps that hold
    // snares.
    const auto frames = framesOfSteps({{FramesAt60, 9}});
    // The values fit a gain of (10 - digit) / 9 on a full snare of 9000: a blank and '1' keep
    // 9000, '5' gives 5000, '9' gives 1000 and '0' gives 10000.
    EXPECT_EQ(out.left(frames[0]), 9000);
    EXPECT_EQ(out.left(frames[2]), 9000);
    EXPECT_EQ(out.left(frames[4]), 5000); // 5/9
    EXPECT_EQ(out.left(frames[6]), 1000);
    EXPECT_EQ(out.left(frames[8]), 10000); // a 0 is above full scale
}

TEST_F(SongRender, TheLastKitSoundIsAKitSoundLikeTheOthers)
{
    TestPattern pattern{"last"};
    pattern.cells[{1, 3}] = cell("Last", '4');
    addPattern(pattern);
    // Both mix methods must treat the last kit sound like any other and give the same first
    // sample.
    for (Method method : {Method::Windowed, Method::SoundBySound}) {
        const Rendered out = render("last.wav", method);
        EXPECT_EQ(kitIndex("Last"), s->KitLastIndex);
        EXPECT_EQ(out.left(0), 600);
        EXPECT_EQ(form1->Label2.caption(), kitName("Last"));
    }
}

TEST_F(SongRender, KitPanAndSlotSettings)
{
    // The tone is two stereo frames at 44100 Hz with every sample 8000.
    folder.write("tone.wav", test::waveFile(test::pcm16(44100, 2, {8000, 8000, 8000, 8000})));
    slot(3).SetFileName(folder.file("tone.wav"));
    slot(3).SetVolume(-2000);
    slot(3).SetPan(-4000);
    // Played at 22050 Hz, each of the tone's two frames covers two output frames.
    slot(3).SetFrequency(22050);
    s->DXWaveList1.Items().Find(kitName("Snare")).SetPan(1000);

    TestPattern pattern{"mix"};
    pattern.cells[{1, 1}] = cell("Snare");
    pattern.cells[{2, 1}] = "Sample3";
    addPattern(pattern);
    const Rendered out = render();
    EXPECT_EQ(out.left(0), 4500); // pan 0.5
    EXPECT_EQ(out.right(0), 9000);
    // Step 2 starts at 5292 frames at tempo 60.
    const size_t at = 5292;
    EXPECT_EQ(out.left(at), 4000); // volume -2000 is half
    EXPECT_EQ(out.right(at), 0);   // pan -4000 is all left
    // Two frames at 22050 Hz last four output frames.
    EXPECT_EQ(out.frames(), at + 4);
}

// A slot whose file could not be opened holds no file; the render takes the
// working folder's Blank.wav for it, here one that can be heard.
TEST_F(SongRender, ASlotWhoseFileNeverOpenedRendersFromBlankWav)
{
    folder.write("broken.wav", "not a wave at all");
    // A file that is not a wave makes SetFileName throw and leaves the slot without a file name.
    EXPECT_THROW(slot(2).SetFileName(folder.file("broken.wav")), Exception);
    ASSERT_EQ(slot(2).FileName(), "");
    folder.write("Blank.wav", test::waveFile(test::click(700, -700)));

    TestPattern pattern{"blank"};
    pattern.cells[{1, 1}] = "Sample2";
    addPattern(pattern);
    const Rendered out = render();
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    ASSERT_GE(out.frames(), 1u);
    EXPECT_EQ(out.left(0), 700);
    EXPECT_EQ(out.right(0), -700);
    // The temp copy made for slot 2 must match Blank.wav, which shows where the sound came from.
    TWave copy;
    copy.LoadFromFile(folder.file("temp/sample2.wav"));
    TWave blank;
    blank.LoadFromFile(folder.file("Blank.wav"));
    EXPECT_TRUE(copy == blank);
}

TEST_F(SongRender, ASongWithoutSoundsSavesAnEmptyWave)
{
    addPattern(TestPattern{"quiet"});
    render("quiet.wav");
    // 44 bytes is the RIFF, fmt and data header with an empty data chunk.
    EXPECT_EQ(folder.read("quiet.wav").size(), 44u);
}

TEST_F(SongRender, OnlyTheEntriesFromTheSelectedOneOn)
{
    const char* names[] = {"Kick", "Snare", "ClsHiat", "Tone", "Last"};
    for (int i = 0; i < 5; ++i) {
        TestPattern pattern{"p" + std::to_string(i + 1)};
        // Tempos 40 to 44 identify each entry, so the first step's tempo shows where the render
        // began.
        pattern.tempo = 40 + i;
        pattern.cells[{1, 1}] = cell(names[i]);
        addPattern(pattern);
    }
    // Selects the third entry, index 2. Only entries 2 to 4 should be rendered.
    s->SongList.setItemIndex(2);
    watchSong();
    render();
    EXPECT_EQ(s->SongList.itemIndex(), 1);
    // Only the sounds of the rendered entries are listed, in the order they first appear.
    EXPECT_EQ(s->UsedInstruments, (std::vector<int>{kitIndex("ClsHiat"), kitIndex("Tone"), kitIndex("Last")}));
    ASSERT_TRUE(songSeen && !songSeen->steps.empty());
    EXPECT_EQ(songSeen->steps[0].entry, 2);
    EXPECT_EQ(songSeen->steps[0].tempo, 42);
    // Three entries of 16 steps each.
    EXPECT_EQ(songSeen->steps.size(), 3u * 16);
}

// A cell's text is a cell's, whatever it reads: a pattern's "%%%" does not
// end the song, nor does "//" start a pattern and take the next cell for
// a tempo.
TEST_F(SongRender, CellsThatReadLikeTheSequencesMarksAreOnlyCells)
{
    TestPattern first{"marks"};
    // Step 3 reads like a pattern start followed by a tempo of 60. The song must still count it as
    // an ordinary step.
    first.steps = 4;
    first.cells[{1, 1}] = "%%%";
    first.cells[{2, 5}] = "//";
    first.cells[{3, 1}] = "//";
    first.cells[{3, 2}] = "60";
    first.cells[{4, 1}] = cell("Kick");
    TestPattern second{"after"};
    second.steps = 2;
    second.tempo = 30;
    second.cells[{1, 1}] = cell("Kick");
    second.cells[{2, 3}] = "%%%";
    for (TestPattern* pattern : {&first, &second})
        for (int step = 1; step <= pattern->steps; ++step)
            pattern->cells[{step, 6}] = cell("ClsHiat");
    addPattern(first);
    addPattern(second);
    const Rendered out = render();
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    // Channel 1 hears the hat on all 4 steps at tempo 60 and then on both steps at tempo 30. This
    // proves the "%%%" in the first pattern did not end the song.
    EXPECT_EQ(test::soundingFrames(out, 1), framesOfSteps({{FramesAt60, 4}, {FramesAt30, 2}}));
    // The kick sounds at step 4 of the first pattern (3 x 5292) and at step 1 of the second (4 x
    // 5292).
    EXPECT_EQ(test::soundingFrames(out, 0), (std::vector<size_t>{3 * FramesAt60, 4 * FramesAt60}));
    EXPECT_EQ(s->UsedInstruments, (std::vector<int>{kitIndex("ClsHiat"), kitIndex("Kick")}));
}

TEST_F(SongRender, TheSongsStepsAndTheInstrumentsItUses)
{
    // An earlier render leaves nothing behind in the instrument set.
    addPattern(kickAndHat("before"));
    render("before.wav");

    s->SongList.clear();
    TestPattern pattern{"used"};
    pattern.loops = 2;
    pattern.cells[{1, 2}] = cell("Snare", ' ');
    pattern.cells[{2, 2}] = cell("Snare", '3');
    pattern.cells[{3, 2}] = cell("Snare", '9');
    pattern.cells[{4, 5}] = "Sample2";
    addPattern(pattern);
    watchSong();
    render("used.wav");
    // The snare counts once however many levels it is played at. Sample2 is listed as KitLastIndex
    // + 2.
    EXPECT_EQ(s->UsedInstruments, (std::vector<int>{kitIndex("Snare"), s->KitLastIndex + 2}));
    ASSERT_TRUE(songSeen);
    EXPECT_EQ(songSeen->steps.size(), 2u * 16);
    // Four cells sound in each pass, and there are two passes.
    EXPECT_EQ(songSeen->hits.size(), 2u * 4);
    // The progress bar counts as the play sequence always did: "//" and
    // the tempo, 6 cells a step, and the end.
    EXPECT_EQ(s->ProgressBar1.maximum(), 195);
    EXPECT_TRUE(form1->Song.steps.empty()) << "the render window keeps no song";

    // A loop line of 0 plays the pattern once.
    s->SongList.clear();
    pattern.name = "zero";
    pattern.loops = 0;
    addPattern(pattern);
    songSeen.reset();
    render("zero.wav");
    ASSERT_TRUE(songSeen);
    EXPECT_EQ(songSeen->steps.size(), 16u);
    // One pass: 16 x 6 + 3 = 99.
    EXPECT_EQ(s->ProgressBar1.maximum(), 99);
}

TEST_F(SongRender, TheTempCopiesComeFromTheKitAndTheSlotStreams)
{
    folder.write("a.wav", test::waveFile(test::pcm16(22050, 1, {1, 2, 3})));
    slot(1).SetFileName(folder.file("a.wav"));
    TestPattern pattern{"slots"};
    // The pattern names another file for slot 1: the stream's file counts.
    pattern.slotFiles = {folder.file("other.wav")};
    pattern.cells[{1, 1}] = "Sample1";
    addPattern(pattern);
    render();

    TWave copy;
    copy.LoadFromFile(folder.file("temp/sample1.wav"));
    TWave original;
    original.LoadFromFile(folder.file("a.wav"));
    EXPECT_TRUE(copy == original);
    TWave blank;
    blank.LoadFromFile(folder.file("Blank.wav"));
    // The copy for slot 32 must match Blank.wav.
    copy.LoadFromFile(folder.file("temp/sample32.wav"));
    EXPECT_TRUE(copy == blank);
    // Kit copies are named after their kit index.
    copy.LoadFromFile(folder.file("temp/" + std::to_string(kitIndex("Snare")) + ".wav"));
    EXPECT_TRUE(copy == s->DXWaveList1.Items().Find(kitName("Snare")).Wave());
}

TEST_F(SongRender, TheTempoKnobAfterwards)
{
    addPattern(kickAndHat("a", 45));
    s->Delay.SetValue(70);
    s->DelayChange();
    render();
    // With global speed off, the knob keeps the value set before the render.
    EXPECT_EQ(s->Delay.Value(), 70);
    s->ToolButton19Click(); // global speed on
    render("again.wav");
    // With global speed on, the knob ends at the rendered pattern's tempo, 45.
    EXPECT_EQ(s->Delay.Value(), 45);
}

TEST_F(SongRender, StopSavesWhatWasMixedSoFar)
{
    // 40 loops of 16 steps gives 640 steps, far more than the three ProcessMessages calls before
    // Stop is pressed.
    TestPattern pattern = kickAndHat("a", 60, 40);
    addPattern(pattern);
    for (Method method : {Method::Windowed, Method::SoundBySound}) {
        int calls = 0;
        form1->ProcessMessages = [&] {
            // Presses Stop from inside the render, on the third call.
            if (++calls == 3)
                s->BitBtn4Click();
        };
        const Rendered out = render("stopped.wav", method);
        // The last of the 640 steps starts at 639 x 5292 = 3 381 588.
        EXPECT_LT(out.frames(), 3381589u);
        EXPECT_FALSE(form1->window.visible());
        EXPECT_FALSE(s->ProgressBar1.visible());
        // Every later check is the state a finished render leaves, so a stopped render must not
        // differ from it.
        EXPECT_EQ(s->ProgressBar1.position(), 0);
        EXPECT_TRUE(s->BitBtn3.enabled());
        EXPECT_TRUE(s->BitBtn7.enabled());
        EXPECT_TRUE(form1->Song.steps.empty());
        EXPECT_FALSE(form1->Rendering());
        EXPECT_FALSE(folder.exists("work1.tmp"));
    }
}

TEST_F(SongRender, OneRenderAtATimeAndNoneUnderPlayback)
{
    addPattern(kickAndHat("a"));
    // Starts playback so the render has to stop the timer first.
    s->BitBtn12Click();
    ASSERT_TRUE(s->DXTimer1.Enabled());
    bool asked = false;
    // The hook tries to start a second render while the first is running, but only once.
    form1->ProcessMessages = [&] {
        if (asked)
            return;
        asked = true;
        s->RendorClick();
    };
    const Rendered out = render();
    EXPECT_FALSE(s->DXTimer1.Enabled());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("rendered already"), std::string::npos);
    // The nested attempt gets a message and no save dialog of its own.
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
    // The outer render still finishes in full.
    EXPECT_EQ(out.frames(), 79381u);
}

TEST_F(SongRender, AFileInUseIsSavedAsTempWavInstead)
{
    addPattern(kickAndHat("a"));
    const std::string expected = [&] {
        render("plain.wav");
        return folder.read("plain.wav");
    }();
    // A folder named busy.wav makes writing to that path fail.
    std::filesystem::create_directory(folder.file("busy.wav"));
    dialogs.saveAnswers.push_back(folder.file("busy.wav"));
    s->RendorClick();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Unfortunatly it was not possible to save in the location you specified as it is currently in use. "
              "So it will be save at :"
                  + s->WorkingFolder + "/Temp.wav");
    // The fallback file must hold exactly what a normal render saved.
    EXPECT_TRUE(folder.read("Temp.wav") == expected);
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_FALSE(folder.exists("work1.tmp"));
}

TEST_F(SongRender, FailuresLeaveTheProgramReadyForTheNextRender)
{
    addPattern(kickAndHat("a"));
    std::filesystem::create_directory(folder.file("busy.wav"));
    // Temp.wav is a folder too, so the fallback write also fails and the error reaches the caller.
    std::filesystem::create_directory(folder.file("Temp.wav"));
    dialogs.saveAnswers.push_back(folder.file("busy.wav"));
    EXPECT_THROW(s->RendorClick(), EWriteError);
    EXPECT_FALSE(form1->window.visible());
    EXPECT_FALSE(s->ProgressBar1.visible());
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_TRUE(form1->Song.steps.empty());
    EXPECT_FALSE(form1->Rendering());

    // Without the fallback the first failure is the answer.
    form1->FallbackSave = false;
    dialogs.messages.clear();
    dialogs.saveAnswers.push_back(folder.file("busy.wav"));
    EXPECT_THROW(s->RendorClick(), EWriteError);
    // With FallbackSave off there is no message about Temp.wav.
    EXPECT_TRUE(dialogs.messages.empty());

    // A copy that vanished before the mix.
    form1->FallbackSave = true;
    TestPattern kick{"kick"};
    kick.cells[{1, 1}] = cell("Kick");
    // Sets up a song and its instruments by hand, without the preparation step.
    form1->Song = songOf(kick);
    s->UsedInstruments = {kitIndex("Kick")};
    // Removing the kick's temp copy makes opening it fail during the mix.
    std::filesystem::remove(folder.file("temp/" + std::to_string(kitIndex("Kick")) + ".wav"));
    // Disabled here so the later check shows that the failed mix enables it again.
    s->BitBtn3.setEnabled(false);
    dialogs.saveAnswers.push_back(folder.file("x.wav"));
    EXPECT_THROW(form1->Button1Click(), EFOpenError);
    EXPECT_FALSE(form1->window.visible());
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_TRUE(form1->Song.steps.empty());
    // A failed mix must not leave a partial file at the chosen path.
    EXPECT_FALSE(folder.exists("x.wav"));

    // A pattern file that is missing stops the preparation.
    s->SongList.assignItems({"a", "gone"});
    EXPECT_THROW(s->RendorClick(), EFOpenError);
    // A preparation stopped by a missing file leaves the button disabled until Stop is pressed.
    EXPECT_FALSE(s->BitBtn3.enabled());
    s->BitBtn4Click();
    EXPECT_TRUE(s->BitBtn3.enabled());
}

} // namespace
} // namespace dt
