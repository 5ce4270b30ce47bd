// Live playback's notes and clock on the JACK client's MIDI output, through
// a JACK server of the test's own: a client of the test records the
// program's MIDI output and its left audio port, each at the server's
// frames, so a note's frame is checked against its hit's sound.
#include "JackRecorder.h"
#include "JackServer.h"
#include "ScriptedDialogs.h"
#include "WorkingFolder.h"

#include "app/AudioMidi.h"
#include "app/Program.h"
#include "sequencer/Sequencer.h"
#include "sound/mixer/SoundPlatform.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace dt {
namespace {

using Heard = test::JackRecorder::Heard;
using test::framesOf;
using test::kitName;

constexpr uint8_t kNoteOnTen = 0x99;
constexpr uint8_t kNoteOffTen = 0x89;
constexpr uint8_t kClock = 0xF8;
constexpr uint8_t kStop = 0xFC;
constexpr uint8_t kKick = 36;
// Steps at 48 000 Hz: 120 ms and 60 ms.
constexpr uint64_t k120ms = 5760;
constexpr uint64_t k60ms = 2880;

std::vector<uint64_t> gaps(const std::vector<uint64_t>& frames)
{
    std::vector<uint64_t> out;
    for (size_t k = 1; k < frames.size(); ++k)
        out.push_back(frames[k] - frames[k - 1]);
    return out;
}

// Each step, from its note-on to the next (the last to `end`), holds six
// clock ticks, the first on the step's frame, spaced by a sixth of the
// step; no tick comes at Stop or after.
void expectClockKeepsToTheSteps(const std::vector<Heard>& heard, const std::vector<uint64_t>& steps, uint64_t end,
                                uint64_t stop)
{
    const auto ticks = framesOf(heard, kClock);
    for (size_t k = 0; k < steps.size(); ++k) {
        const uint64_t next = k + 1 < steps.size() ? steps[k + 1] : end;
        std::vector<uint64_t> inStep;
        std::copy_if(ticks.begin(), ticks.end(), std::back_inserter(inStep),
                     [&](uint64_t t) { return t >= steps[k] && t < next; });
        std::vector<uint64_t> expected;
        for (uint64_t j = 0; j < 6; ++j)
            expected.push_back(steps[k] + j * (next - steps[k]) / 6);
        EXPECT_EQ(inStep, expected) << "the ticks of step " << k + 1;
    }
    EXPECT_TRUE(std::none_of(ticks.begin(), ticks.end(), [&](uint64_t t) { return t >= stop; })) << "a tick after Stop";
}

// Every note-on has its note-off, none later than the note's length after
// it, and All Notes Off follows Stop.
void expectNoNoteLeftSounding(const std::vector<Heard>& heard, uint64_t stop)
{
    std::map<uint8_t, std::vector<uint64_t>> sounding;
    for (const Heard& h : heard) {
        if (h.bytes[0] == kNoteOnTen) {
            EXPECT_TRUE(sounding[h.bytes[1]].empty()) << "note " << int(h.bytes[1]) << " began again unended";
            sounding[h.bytes[1]].push_back(h.frame);
        } else if (h.bytes[0] == kNoteOffTen) {
            ASSERT_FALSE(sounding[h.bytes[1]].empty()) << "a note-off without its note-on at " << h.frame;
            EXPECT_LE(h.frame - sounding[h.bytes[1]].back(), 2400u) << "the note-off came late";
            sounding[h.bytes[1]].clear();
        }
    }
    for (const auto& [note, on] : sounding)
        EXPECT_TRUE(on.empty()) << "note " << int(note) << " left sounding";
    const std::vector<uint8_t> allNotesOff{0xB9, 123, 0};
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const Heard& h) {
        return h.bytes == allNotesOff && h.frame == stop;
    })) << "no All Notes Off at Stop";
}

class PlaybackMidiOut : public ::testing::Test {
protected:
    test::JackServer server;
    test::WorkingFolder folder;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;
    TSequence* s = nullptr;
    std::unique_ptr<test::JackRecorder> recorder;

    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << "no JACK server for this test: " << server.whyNot();
        SoundPlatform::useDevice();
        folder.write("AudioMidi.dat", "output=jack\r\nconnect=no\r\n");
        program = std::make_unique<Program>(dialogs, 1024, 768);
        program->CreateForms();
        s = program->forms.Sequence;
        ASSERT_TRUE(program->forms.AudioMidi->jackPlaying()) << dialogs.lastError();
        recorder = std::make_unique<test::JackRecorder>("Drumtide:midi_out", "Drumtide:out_left");
        ASSERT_TRUE(recorder->connected());
    }
    void TearDown() override
    {
        recorder.reset();
        program.reset();
        SoundPlatform::useDevice();
    }

    // Lets the windows follow the steps until the condition holds.
    bool waitFor(const std::function<bool()>& condition)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
    ::testing::AssertionResult waitForStop()
    {
        if (waitFor([&] {
                const auto heard = recorder->heard();
                return !framesOf(heard, kStop).empty() && !framesOf(heard, 0xB9).empty();
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "no Stop; " << recorder->heard().size() << " messages, JACK "
            << (program->forms.AudioMidi->jackPlaying() ? "plays" : "gone") << ", message: " << dialogs.lastError();
    }
    size_t notesSoFar() { return framesOf(recorder->heard(), kNoteOnTen).size(); }
    void kickOnEveryStep()
    {
        for (int row = 2; row <= 65; ++row)
            s->StringGrid1.setCell(1, row, kitName("Kick"));
    }
    void setLength(const char* entry)
    {
        s->TimeBar.setText(entry);
        s->TimeBarChange();
        s->BitBtn13Click();
    }
};

TEST_F(PlaybackMidiOut, APatternsNotesGoOutOnTheFramesItsHitsAreHeardWithTheClock)
{
    kickOnEveryStep();
    std::string quiet = kitName("Snare");
    quiet[11] = '9';
    s->StringGrid1.setCell(2, 3, quiet);
    s->BitBtn3Click();
    ASSERT_TRUE(waitForStop());
    const auto heard = recorder->heard();
    const auto notes = framesOf(heard, kNoteOnTen);
    std::vector<uint64_t> kicks;
    for (const Heard& h : heard)
        if (h.bytes[0] == kNoteOnTen && h.bytes[1] == kKick) {
            kicks.push_back(h.frame);
            EXPECT_EQ(h.bytes[2], 127) << "a kick at level 1";
        }
    ASSERT_EQ(kicks.size(), 16u);
    EXPECT_EQ(gaps(kicks), std::vector<uint64_t>(15, k120ms));
    const std::vector<uint8_t> snare{kNoteOnTen, 38, 14};
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [&](const Heard& h) {
        return h.bytes == snare && h.frame == kicks[1];
    })) << "the snare at level 9 on step 2, velocity 14";
    EXPECT_EQ(recorder->onsets(), kicks) << "each note on the frame its hit is heard";

    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard[0].bytes, (std::vector<uint8_t>{0xF2, 0, 0})) << "Song Position Pointer first";
    EXPECT_EQ(heard[1].bytes, std::vector<uint8_t>{0xFA}) << "then Start";
    EXPECT_EQ(heard[0].frame, kicks[0]);
    EXPECT_EQ(heard[1].frame, kicks[0]);
    const uint64_t stop = framesOf(heard, kStop).at(0);
    EXPECT_EQ(stop, kicks.back() + k120ms) << "Stop where the step after the last would be";
    expectClockKeepsToTheSteps(heard, kicks, stop, stop);
    expectNoNoteLeftSounding(heard, stop);
}

// The knob turned while the pattern repeats: the clock changes its spacing
// on the first step at the new tempo; Stop takes back the steps queued
// ahead, in sound and in notes.
TEST_F(PlaybackMidiOut, ATempoChangeMovesTheClockAtItsStepAndStopLeavesNothingSounding)
{
    kickOnEveryStep();
    s->ToolButton3Click(); // repeat
    s->BitBtn3Click();
    ASSERT_TRUE(waitFor([&] { return notesSoFar() >= 5; }));
    s->Delay.SetValue(30);
    ASSERT_TRUE(waitFor([&] { return notesSoFar() >= 14; }));
    // Stop while a step waits in the queue, decided but not yet played.
    for (;;) {
        const size_t notes = notesSoFar();
        const int64_t next = s->Transport->nextFrame();
        ASSERT_TRUE(waitFor([&] { return s->Transport->nextFrame() != next; }));
        if (notesSoFar() == notes)
            break;
    }
    s->BitBtn4Click();
    ASSERT_TRUE(waitForStop());
    // What the queued steps would have sent is past by now.
    const uint64_t stopped = framesOf(recorder->heard(), kStop).at(0);
    ASSERT_TRUE(waitFor([&] { return recorder->framesSeen() > stopped + 3 * k120ms; }));

    const auto heard = recorder->heard();
    const auto notes = framesOf(heard, kNoteOnTen);
    const auto spacing = gaps(notes);
    const auto firstFast = std::find(spacing.begin(), spacing.end(), k60ms);
    ASSERT_NE(firstFast, spacing.end()) << "the new tempo was not heard";
    EXPECT_TRUE(std::all_of(spacing.begin(), firstFast, [](uint64_t g) { return g == k120ms; }));
    EXPECT_TRUE(std::all_of(firstFast, spacing.end(), [](uint64_t g) { return g == k60ms; }));
    EXPECT_EQ(recorder->onsets(), notes) << "each note on the frame its hit is heard, none after Stop";
    const uint64_t stop = framesOf(heard, kStop).at(0);
    EXPECT_GT(stop, notes.back());
    EXPECT_LE(stop, notes.back() + k60ms);
    expectClockKeepsToTheSteps(heard, std::vector<uint64_t>(notes.begin(), notes.end() - 1), notes.back(), stop);
    expectNoNoteLeftSounding(heard, stop);
}

TEST_F(PlaybackMidiOut, APlayListsNotesAndClockFollowEachPatternsTempo)
{
    kickOnEveryStep();
    setLength("4  | 4");
    for (const auto& [name, tempo, loops] : {std::tuple{"A", 60, 2}, std::tuple{"B", 30, 1}}) {
        s->Edit2.setText(name);
        s->Delay.SetValue(tempo);
        s->Loop.setValue(loops);
        s->BitBtn6Click();
    }
    s->SongList.assignItems({"A", "B"});
    s->SongList.setItemIndex(0);
    s->BitBtn12Click();
    ASSERT_TRUE(waitForStop());
    const auto heard = recorder->heard();
    const auto notes = framesOf(heard, kNoteOnTen);
    ASSERT_EQ(notes.size(), 12u);
    std::vector<uint64_t> expected(8, k120ms);
    expected.insert(expected.end(), 3, k60ms);
    EXPECT_EQ(gaps(notes), expected) << "8 steps of A at 120 ms, then 4 of B at 60 ms";
    EXPECT_EQ(recorder->onsets(), notes) << "each note on the frame its hit is heard";
    const uint64_t stop = framesOf(heard, kStop).at(0);
    EXPECT_EQ(stop, notes.back() + k60ms);
    EXPECT_EQ(heard[1].bytes, std::vector<uint8_t>{0xFA});
    expectClockKeepsToTheSteps(heard, notes, stop, stop);
    expectNoNoteLeftSounding(heard, stop);
}

// A grid click's preview sends its note on the frame it is heard, on the
// channel the window sets (what sounded on the old one is ended); a kit
// change sends All Notes Off.
TEST_F(PlaybackMidiOut, APreviewSendsItsNoteAndAKitChangeSendsAllNotesOff)
{
    TAudioMidi& window = *program->forms.AudioMidi;
    window.OutChannel.setText("3");
    window.OkButtonClick();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_NE(folder.read("AudioMidi.dat").find("outchannel=3"), std::string::npos);

    s->ComboBox1.setText(kitName("Snare"));
    s->StringGrid1.setCurrent(3, 5);
    s->StringGrid1MouseUp(TSequence::MouseButton::Left);
    const std::vector<uint8_t> noteOff{0x82, 38, 0};
    ASSERT_TRUE(waitFor([&] {
        const auto heard = recorder->heard();
        return !recorder->onsets().empty()
            && std::any_of(heard.begin(), heard.end(), [&](const Heard& h) { return h.bytes == noteOff; });
    }));
    s->GetDrumLibrary();
    const std::vector<uint8_t> allNotesOff{0xB2, 123, 0};
    ASSERT_TRUE(waitFor([&] { return recorder->heard().back().bytes == allNotesOff; }));
    const auto heard = recorder->heard();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].bytes, (std::vector<uint8_t>{0xB9, 123, 0})) << "channel 10 is ended";
    EXPECT_EQ(heard[1].bytes, (std::vector<uint8_t>{0x92, 38, 127}));
    EXPECT_EQ(heard[1].frame, recorder->onsets().at(0)) << "the note on the frame the preview is heard";
    EXPECT_EQ(heard[2].bytes, noteOff);
    EXPECT_EQ(heard[2].frame - heard[1].frame, 2400u);
}

// Closing the program while a pattern plays: Stop, the notes that sound
// ended, All Notes Off, before the client goes.
TEST_F(PlaybackMidiOut, LeavingTheProgramWhilePlayingLeavesNothingSounding)
{
    kickOnEveryStep();
    s->ToolButton3Click(); // repeat
    s->BitBtn3Click();
    // Leaves while the step's note sounds.
    ASSERT_TRUE(waitFor([&] {
        const auto heard = recorder->heard();
        return notesSoFar() >= 3 && heard.back().bytes[0] == kNoteOnTen;
    }));
    program.reset();
    const auto heard = recorder->heard();
    const auto stops = framesOf(heard, kStop);
    ASSERT_EQ(stops.size(), 1u);
    expectNoNoteLeftSounding(heard, stops[0]);
    EXPECT_EQ(heard.back().bytes, (std::vector<uint8_t>{0xB9, 123, 0})) << "All Notes Off comes last";
}

} // namespace
} // namespace dt
