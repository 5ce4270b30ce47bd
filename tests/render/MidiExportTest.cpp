/*
 * Checks the MIDI export, which the program writes through its export handler and a queued save
 * answer and the tests parse with test::readMidi. The note tests line up each note's time with the
 * frame where the WAV render sounds that hit, and check the file's layout, velocities and tempo
 * map. Two plain tests cover the mapping from kit names and indices to drum notes, and the last
 * compares the timeline read from pattern files with the one the play list builds.
 */
#include "MidiReader.h"
#include "RenderRig.h"

#include "render/DrumNoteMap.h"
#include "render/RenderPlan.h"

#include <cmath>

namespace dt {
namespace {

using test::cell;
using test::TestPattern;

class MidiExport : public test::RenderRig {
protected:
    // Exports under the given name; a dialog error is recorded, not fatal, so the file is still
    // read.
    test::MidiFile exportMidi(const std::string& file = "song.mid")
    {
        dialogs.saveAnswers.push_back(folder.file(file));
        s->ExportMidiClick();
        EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        return test::readMidi(folder.read(file));
    }
    // Keeps one note number and sorts by tick, so the i-th note pairs with the i-th sounding frame
    // of the render.
    std::vector<test::MidiNote> notesOf(const test::MidiFile& midi, int note)
    {
        std::vector<test::MidiNote> found;
        for (const auto& n : midi.notes)
            if (n.note == note)
                found.push_back(n);
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
        return found;
    }
};

// Kicks sound only on the left and hats only on the right of this kit, so
// the render shows where each was placed, to the frame.
TEST_F(MidiExport, NotesFallWhereTheRenderPlacesTheHits)
{
    struct Pattern {
        int steps, tempo, loops;
    };
    // Three songs of one to three patterns with varied steps, tempo and loops, down to five steps
    // at tempo 5.
    const std::vector<std::vector<Pattern>> songs = {
        {{16, 60, 1}},
        {{16, 50, 2}, {7, 27, 1}, {16, 50, 1}},
        {{64, 140, 3}, {5, 5, 2}, {3, 77, 1}},
    };
    for (size_t song = 0; song < songs.size(); ++song) {
        SCOPED_TRACE("song " + std::to_string(song));
        s->SongList.clear();
        int kicks = 0;
        for (size_t p = 0; p < songs[song].size(); ++p) {
            const Pattern& shape = songs[song][p];
            TestPattern pattern("p" + std::to_string(song) + "_" + std::to_string(p));
            pattern.steps = shape.steps;
            pattern.tempo = shape.tempo;
            pattern.loops = shape.loops;
            for (int step = 1; step <= shape.steps; ++step) {
                pattern.cells[{step, 1}] = cell("Kick", static_cast<char>('1' + step % 9));
                if (step % 2)
                    pattern.cells[{step, 6}] = cell("ClsHiat");
            }
            // Expected kicks are steps times loops summed: 16 for the first song, 32 + 7 + 16 = 55
            // for the second, 192 + 10 + 3 = 205 for the third.
            kicks += shape.steps * shape.loops;
            addPattern(pattern);
        }
        const test::Rendered rendered = render("song.wav");
        const std::vector<size_t> left = test::soundingFrames(rendered, 0);
        const std::vector<size_t> right = test::soundingFrames(rendered, 1);
        const test::MidiFile midi = exportMidi();
        ASSERT_TRUE(midi.valid);
        const auto kick = notesOf(midi, 36);
        const auto hat = notesOf(midi, 42);
        ASSERT_EQ(kick.size(), static_cast<size_t>(kicks));
        ASSERT_EQ(kick.size(), left.size());
        ASSERT_EQ(hat.size(), right.size());
        for (size_t i = 0; i < kick.size(); ++i) {
            // Frames divided by 44.1 give milliseconds at 44100 Hz, allowed 1 ms apart; with 480
            // ticks a beat each step is 120 ticks, so kick ticks are multiples of 120.
            EXPECT_NEAR(kick[i].ms, left[i] / 44.1, 1.0) << "kick " << i;
            EXPECT_EQ(kick[i].track, 1);
            EXPECT_EQ(kick[i].tick % 120, 0);
        }
        for (size_t i = 0; i < hat.size(); ++i) {
            EXPECT_NEAR(hat[i].ms, right[i] / 44.1, 1.0) << "hat " << i;
            // Column 6 is track 6, and column 1 is track 1 above.
            EXPECT_EQ(hat[i].track, 6);
        }
    }
}

TEST_F(MidiExport, TheFileIsTypeOneWithATrackPerChannelOnChannelTen)
{
    TestPattern pattern("a");
    pattern.tempo = 45;
    pattern.cells[{1, 1}] = cell("Kick");
    pattern.cells[{2, 3}] = cell("Snare", '4');
    pattern.cells[{3, 4}] = cell("Tone");
    pattern.cells[{3, 5}] = cell("Last");
    pattern.cells[{4, 2}] = "Sample3";
    pattern.cells[{5, 2}] = "not an instrument";
    addPattern(pattern);
    const test::MidiFile midi = exportMidi();
    ASSERT_TRUE(midi.valid);
    EXPECT_EQ(midi.format, 1);
    // A first track named Drumtide, then one per column 1 to 6.
    EXPECT_EQ(midi.tracks, 7);
    EXPECT_EQ(midi.division, 480);
    EXPECT_TRUE(midi.everyTrackEnds);
    EXPECT_EQ(midi.trackNames,
              (std::vector<std::string>{"Drumtide", "Channel 1", "Channel 2", "Channel 3", "Channel 4", "Channel 5",
                                        "Channel 6"}));
    // The tempo maps here fit 8000 times the tempo setting in microseconds a beat: 45 gives
    // 360000, 60 gives 480000, 30 gives 240000.
    EXPECT_EQ(midi.tempos, (std::map<int64_t, int64_t>{{0, 360000}}));
    const struct {
        int track, note, velocity;
        int64_t tick;
    } expected[] = {
        {1, 36, 127, 0}, {3, 38, 85, 120}, {4, 88, 127, 240}, {5, 89, 127, 240}, {2, 98, 127, 360},
    };
    ASSERT_EQ(midi.notes.size(), std::size(expected));
    // Every note-on has its note-off.
    EXPECT_EQ(midi.noteOffs, static_cast<int>(std::size(expected)));
    for (const auto& e : expected) {
        const auto at = std::find_if(midi.notes.begin(), midi.notes.end(),
                                     [&](const auto& n) { return n.tick == e.tick && n.track == e.track; });
        ASSERT_NE(at, midi.notes.end()) << e.note;
        EXPECT_EQ(at->note, e.note);
        EXPECT_EQ(at->velocity, e.velocity) << e.note;
        EXPECT_EQ(at->channel, 10);
    }
}

TEST_F(MidiExport, VelocityIsTheRendersLevelGain)
{
    TestPattern pattern("a");
    const char levels[] = {' ', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
    // The table fits round(127 × (10 − k) / 9) for level k: '4' gives 84.7, so 85; a blank level
    // and '0' give the full 127.
    const int velocities[] = {127, 127, 113, 99, 85, 71, 56, 42, 28, 14, 127};
    for (size_t i = 0; i < std::size(levels); ++i)
        pattern.cells[{static_cast<int>(i) + 1, 1}] = cell("Kick", levels[i]);
    pattern.cells[{12, 2}] = "Sample1";
    addPattern(pattern);
    // The slot's volume gives gain one half: 127 × 0.5 = 63.5, rounded to 64.
    slot(1).SetVolume(-2000);
    const test::MidiFile midi = exportMidi();
    const auto kick = notesOf(midi, 36);
    ASSERT_EQ(kick.size(), std::size(levels));
    for (size_t i = 0; i < kick.size(); ++i)
        EXPECT_EQ(kick[i].velocity, velocities[i]) << "level '" << levels[i] << "'";
    const auto sample = notesOf(midi, kFirstSlotNote);
    ASSERT_EQ(sample.size(), 1u);
    EXPECT_EQ(sample[0].velocity, 64); // gain one half
}

TEST_F(MidiExport, TheGlobalSpeedPlaysEveryPatternAtOneTempo)
{
    TestPattern a("a");
    a.tempo = 60;
    a.cells[{1, 1}] = cell("Kick");
    TestPattern b("b");
    b.tempo = 30;
    b.steps = 8;
    b.cells[{1, 1}] = cell("Kick");
    addPattern(a);
    addPattern(b);
    // Each pattern keeps its own tempo: b's 240000 starts at tick 1920, after a's 16 steps of 120
    // ticks.
    EXPECT_EQ(exportMidi("own.mid").tempos, (std::map<int64_t, int64_t>{{0, 480000}, {1920, 240000}}));

    // With the global speed switched on, one tempo holds for the whole song: 8000 × 48 = 384000,
    // and the second kick falls 16 steps of 96 ms after the first.
    s->StepDelay = 48;
    s->ToolButton19Click();
    const test::MidiFile global = exportMidi("global.mid");
    EXPECT_EQ(global.tempos, (std::map<int64_t, int64_t>{{0, 384000}}));
    const auto kick = notesOf(global, 36);
    ASSERT_EQ(kick.size(), 2u);
    EXPECT_DOUBLE_EQ(kick[1].ms, 16 * 96.0);
}

// The play list is the song: with it empty there is nothing to export, even
// with a pattern in the grid.
TEST_F(MidiExport, AnEmptyPlayListHasNothingToExport)
{
    TestPattern pattern("grid");
    pattern.cells[{2, 6}] = cell("ClsHiat");
    folder.write("grid.pat", test::patternText(pattern));
    s->LoadPattern("grid");
    ASSERT_EQ(s->SongList.count(), 0);
    // The pattern is in the grid but not in the play list: only a message, and no save dialog is
    // asked for.
    s->ExportMidiClick();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "The play list is empty: there is nothing to export.");
    EXPECT_EQ(dialogs.messages[0].caption, "Export MIDI file");
    EXPECT_TRUE(dialogs.saveRequests.empty());

    s->SongList.assignItems({"grid"});
    // Now the play list is not empty: the save dialog is asked for, and the empty answer cancels
    // it.
    dialogs.saveAnswers.push_back(std::nullopt);
    s->ExportMidiClick();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests.back().title, "Export MIDI file");
    EXPECT_EQ(dialogs.saveRequests.back().defaultExtension, ".mid");
}

TEST(DrumNotes, NamesMapToGeneralMidiDrums)
{
    const struct {
        const char* name;
        int note;
    } cases[] = {
        // The default kit.
        {"Kick", 36},
        {"Short Kick", 35},
        {"Snare", 38},
        {"Clap", 39},
        {"ClsHiat", 42},
        {"OpenHiat", 46},
        {"PedalHiat", 44},
        {"Rim Shot", 37},
        {"Lo Tom", 45},
        {"Mid Tom", 47},
        {"Hi Tom", 50},
        {"Cymbol1", 49},
        {"Cymbol2", 57},
        {"Ride", 51},
        {"Cowbell", 56},
        {"Shaker", 82},
        // Other spellings.
        {"BD", 36},
        {"Bass Drum", 36},
        {"KICK 2", 36},
        {"SD", 38},
        {"Snare2", 38},
        {"Closed HH", 42},
        {"Hi-Hat", 42},
        {"CH", 42},
        {"Open H-H", 46},
        {"OH", 46},
        {"Pedal Hat", 44},
        {"Side Stick", 37},
        {"Rimshot", 37},
        {"Floor Tom", 41},
        {"Low Tom", 45},
        {"High Tom", 50},
        {"Tom", 47},
        {"Crash", 49},
        {"Crash 2", 57},
        {"Ride Bell", 53},
        {"Splash", 55},
        {"China", 52},
        {"Tambourine", 54},
        {"Maracas", 70},
        {"Claves", 75},
        {"Conga", 63},
        {"Bongo", 60},
        {"Wood Block", 76},
        {"Triangle", 81},
        {"Cabasa", 69},
        // Unknown.
        {"Zap", -1},
        {"", -1},
        {"Samp", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drumNoteForName(c.name), c.note) << c.name;
}

TEST(DrumNotes, OthersAndSlotsTakeTheFreeNotes)
{
    // Index 0 is empty, then 40 unknown kit names, with Kick inserted at index 3, so kitLast is
    // 41; the 32 slot names follow.
    std::vector<std::string> list = {""};
    for (int i = 0; i < 40; ++i)
        list.push_back(test::kitName("Zap" + std::to_string(i)));
    list.insert(list.begin() + 3, test::kitName("Kick")); // index 3
    const int kitLast = static_cast<int>(list.size()) - 1;
    for (int n = 1; n <= 32; ++n)
        list.push_back("Sample" + std::to_string(n));
    const struct {
        int index, note;
    } cases[] = {{1, 88}, {2, 89},  {3, 36},  {4, 90},           {9, 95},
                 {10, 0}, {36, 26}, {37, 88}, {kitLast + 1, 96}, {kitLast + 32, 127}};
    // The all-at-once mapping must agree with drumNoteOf for each index.
    const std::vector<int> all = drumNotesOf(kitLast + 33, list, kitLast);
    ASSERT_EQ(all.size(), static_cast<size_t>(kitLast + 33));
    for (const auto& c : cases) {
        EXPECT_EQ(drumNoteOf(c.index, list, kitLast), c.note) << c.index;
        EXPECT_EQ(all[static_cast<size_t>(c.index)], c.note) << "all at once, " << c.index;
    }
}

// The exports read the pattern files as the play list's building does.
TEST_F(MidiExport, TheSongIsThePlayListsOwn)
{
    TestPattern a("a");
    a.tempo = 200; // the knob keeps it at 140
    a.loops = 0;   // played once
    a.cells[{3, 2}] = cell("Snare", '7');
    TestPattern b("b");
    b.steps = 5;
    b.tempo = 2;
    b.loops = 2;
    b.cells[{5, 6}] = "Sample4";
    addPattern(a);
    addPattern(b);
    addPattern(a);
    // Step counts: a has 16 steps played once, b has 5 steps twice, so starts 0, 1 and 2 give 42,
    // 26 and 16 steps.
    for (const int start : {0, 1, 2}) {
        s->SongList.setItemIndex(start);
        const music::Timeline read =
            music::songTimeline(s->PlayListModel(), start, patternFiles(folder.path()), s->KitModel(), renderRules());
        const music::Timeline built = s->BuildPlaySequence(start, renderRules());
        EXPECT_EQ(read.steps, built.steps) << start;
        EXPECT_EQ(read.hits, built.hits) << start;
        EXPECT_EQ(read.steps.size(), (start < 1 ? 16u : 0u) + (start < 2 ? 10u : 0u) + 16) << start;
    }
}

} // namespace
} // namespace dt
