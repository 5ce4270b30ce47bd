/*
 * Calls the play, stop, knob and timer handlers and checks pattern and play-list playback: which
 * rows play, the step timer's interval, when the play buttons come back and what Stop cuts.
 * Playback writes a tone file and adds helpers that set the pattern length and save patterns.
 * PlaybackOffline adds an output that the test pulls itself, so each hit can be checked against
 * the exact frame it starts on. PlayListPlayback saves two patterns, A and B, into a two-entry
 * list. Most tests tick the timers by hand, one step per tick; the offline tests pull frames and
 * then let queued GUI events catch up.
 */
#include "ProgramTest.h"

#include "app/Program.h"
#include "common/Errors.h"
#include "common/HandlerGuard.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/Wave.h"
#include "tests/sound/SoundRig.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace dt {
namespace {

using test::kitName;

class Playback : public test::ProgramTest {
protected:
    // Every test folder gets tone.wav, which the Stop test loads into looped slots.
    void prepareFolder() override { folder.write("tone.wav", test::blankWav()); }

    TAudioFileStream& slot(int i) { return program.forms.slotBank->stream(i); }
    // Runs the time bar's change handler and then BitBtn13's click, in that order. The first
    // number sets the step count: "3  | 3 " plays rows 2 to 4, and "8  | 4" gives pattern B eight
    // steps.
    void setLength(const char* entry)
    {
        s->TimeBar.setText(entry);
        s->TimeBarChange();
        s->BitBtn13Click();
    }
    // Saves the grid as a pattern of the given tempo and loop count.
    void savePattern(const std::string& name, int tempo, int loops)
    {
        // The name, the tempo knob and the loop count are set before the save click, which stores
        // the current grid; a knob of 60 later plays at a 120 ms interval and 30 at 60 ms.
        s->Edit2.setText(name);
        s->Delay.SetValue(tempo);
        s->Loop.setValue(loops);
        s->BitBtn6Click();
    }
};

TEST_F(Playback, APatternPlaysEveryRowOnceThenStops)
{
    // Rows 2 and 3 of channel 1 both name the snare, row 2 with its twelfth character set to '9'.
    // The snare's volume after the first tick (-4500) and the second (-500) shows which cell each
    // tick applied.
    std::string snare9 = kitName("Snare");
    snare9[11] = '9';
    s->StringGrid1.setCell(1, 2, snare9);
    s->StringGrid1.setCell(2, 3, kitName("Snare"));
    s->BitBtn3Click();
    EXPECT_FALSE(s->BitBtn3.enabled());
    EXPECT_FALSE(s->BitBtn7.enabled());
    EXPECT_TRUE(s->DXTimer2.Enabled());
    EXPECT_EQ(s->DXTimer2.Interval(), 120);
    auto& snare = s->DXWaveList1.Items().Find(kitName("Snare"));
    // Ticks reach the handler through the timer's guarded entry, as the
    // precision timer delivers them.
    s->DXTimer2.OnTimer();
    EXPECT_EQ(snare.Volume(), -4500);
    s->DXTimer2.OnTimer();
    EXPECT_EQ(snare.Volume(), -500);
    // Ticks 3 to 16 each find the timer still running. After the sixteenth, the last step of the
    // default length, the timer is off, both play buttons are back and no error dialog was raised.
    for (int step = 3; step <= 16; ++step) {
        EXPECT_TRUE(s->DXTimer2.Enabled()) << step;
        s->DXTimer2.OnTimer();
    }
    EXPECT_FALSE(s->DXTimer2.Enabled());
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_TRUE(s->BitBtn7.enabled());
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(Playback, RepeatWrapsUntilSwitchedOff)
{
    // With three steps and repeat on, the row wraps 2, 3, 4, 2 and so on. PlayRow is read before
    // each tick, so it names the row that tick plays.
    setLength("3  | 3 ");
    s->ToolButton3Click();
    EXPECT_FALSE(s->PatternOnce);
    EXPECT_EQ(s->BitBtn5.picture(), TSequence::RepeatOnPicture);
    s->BitBtn3Click();
    std::vector<int> rows;
    for (int i = 0; i < 7; ++i) {
        rows.push_back(s->PlayRow);
        s->DXTimer2Timer();
    }
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 4, 2, 3, 4, 2}));
    // Switching repeat off mid-pass lets the pass finish: two more ticks stop the timer instead of
    // wrapping back to row 2.
    s->ToolButton3Click();
    EXPECT_EQ(s->BitBtn5.picture(), TSequence::RepeatOffPicture);
    s->DXTimer2Timer();
    s->DXTimer2Timer();
    EXPECT_FALSE(s->DXTimer2.Enabled());
}

TEST_F(Playback, TheKnobDuringPlaybackRespacesTheNextSteps)
{
    s->BitBtn3Click();
    // The knob change takes effect at the next tick, which sets both the interval and StepDelay to
    // 60, twice the knob.
    s->Delay.SetValue(30);
    s->DXTimer2Timer();
    EXPECT_EQ(s->DXTimer2.Interval(), 60);
    EXPECT_EQ(s->StepDelay, 60) << "the readout and step delay are the knob's own";
}

TEST_F(Playback, StopCutsTheFirstSixteenSlotsOnly)
{
    // Slots 2 and 20 loop the tone, so they would play on until something stops them.
    for (int i : {2, 20}) {
        slot(i).SetFileName(folder.file("tone.wav"));
        slot(i).SetLooped(true);
        slot(i).SetPosition(0);
        slot(i).Play();
    }
    s->BitBtn3Click();
    // Stop halts slot 2 but leaves slot 20, outside the first sixteen, playing.
    s->BitBtn4Click();
    EXPECT_FALSE(slot(2).Playing());
    EXPECT_TRUE(slot(20).Playing());
    EXPECT_EQ(s->StopMarker, "Stop");
    EXPECT_FALSE(s->DXTimer2.Enabled());
    EXPECT_TRUE(s->BitBtn3.enabled());
    // A tick that arrives after Stop must leave the row where it is.
    const int row = s->PlayRow;
    s->DXTimer2Timer(); // a late tick
    EXPECT_EQ(s->PlayRow, row);
    slot(20).Stop();
}

// The output pulled by the test: hits are heard only as far as it pulls.
class PlaybackOffline : public Playback {
protected:
    // Frames are produced only when the test pulls them, so timing is measured in frames rather
    // than wall time.
    test::OfflineSound sound;
    // One 120 ms step in output frames; k60ms is exactly half of it.
    static constexpr int64_t k120ms = 5292;
    static constexpr int64_t k60ms = 2646;

    void SetUp() override
    {
        Playback::SetUp();
        // A kick on every step, so that every step is heard.
        for (int row = 2; row <= 65; ++row)
            s->StringGrid1.setCell(1, row, kitName("Kick"));
    }

    // Where sounds start after silence, from the frame given on.
    std::vector<int64_t> onsets(uint64_t from) const
    {
        std::vector<int64_t> found;
        // A frame is an onset when it sounds and the frame before it was silent. silent starts
        // true, so a sound already under way at from is reported at from itself.
        bool silent = true;
        for (uint64_t f = from; f < sound.frames(); ++f) {
            if (silent && !sound.silent(f))
                found.push_back(static_cast<int64_t>(f));
            silent = sound.silent(f);
        }
        return found;
    }

    // The output pulled by a thread of its own, as a device pulls it, up to
    // `until`, while this thread (the GUI thread) is blocked in the join and
    // handles nothing.
    void pullWhileTheWindowsAreBusy(uint64_t until)
    {
        // The join keeps this thread from handling any event until the device thread has pulled up
        // to until, so every hit heard must have been queued ahead by the transport.
        std::thread device([&] { sound.pullUntil(until); });
        device.join();
    }

    // Lets the windows catch up with what the transport reported.
    void follow(const std::function<bool()>& done)
    {
        // Returns as soon as done holds, or after at most 500 rounds of up to 10 ms each, about
        // five seconds.
        for (int i = 0; i < 500 && !done(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    static std::vector<int64_t> gaps(const std::vector<int64_t>& frames)
    {
        // Neighbouring differences: n frames give n - 1 gaps, and fewer than two frames give none.
        std::vector<int64_t> out;
        for (size_t i = 1; i < frames.size(); ++i)
            out.push_back(frames[i] - frames[i - 1]);
        return out;
    }
};

TEST_F(PlaybackOffline, APatternLandsOnExactFramesWhileTheWindowsAreBusy)
{
    const uint64_t click = sound.frames();
    s->BitBtn3Click();
    // Pulling 18 intervals past the click covers the sixteen steps of the default length plus two
    // more; only sixteen onsets may appear, although kicks sit on rows up to 65.
    pullWhileTheWindowsAreBusy(click + 18 * k120ms);
    std::vector<int64_t> expected;
    for (int step = 1; step <= 16; ++step)
        expected.push_back(static_cast<int64_t>(click) + step * k120ms);
    EXPECT_EQ(onsets(click), expected) << "the first step one interval after the click, then 120 ms apart";
    EXPECT_EQ(sound.mixer->lateStarts(), 0u);
    // The handlers have not yet seen the end, so the timer still reads enabled. Once Play is back,
    // PlayRow has moved past the last row, 17, to 18.
    EXPECT_TRUE(s->DXTimer2.Enabled()) << "the windows have not followed yet";
    follow([&] { return s->BitBtn3.enabled(); });
    EXPECT_FALSE(s->DXTimer2.Enabled());
    EXPECT_TRUE(s->BitBtn7.enabled());
    EXPECT_EQ(s->PlayRow, 18);
}

TEST_F(PlaybackOffline, APlayListLandsOnExactFramesAcrossPatternsAndTempos)
{
    // A is sixteen steps at knob 60, looped twice; B is eight steps at knob 30, played once: 32 +
    // 8 = 40 steps, each with a kick.
    savePattern("A", 60, 2);
    setLength("8  | 4");
    savePattern("B", 30, 1);
    s->SongList.assignItems({"A", "B"});
    s->SongList.setItemIndex(0);
    const uint64_t click = sound.frames();
    s->BitBtn12Click();
    pullWhileTheWindowsAreBusy(click + 34 * k120ms + 8 * k60ms);
    // Steps 2 to 33 follow at k120ms, so the gap into B's first step still has A's length; each
    // gap is set by the step before it. B's other seven steps are k60ms apart, and the pull to 34
    // × k120ms + 8 × k60ms runs past the last of them.
    std::vector<int64_t> expected{static_cast<int64_t>(click) + k120ms};
    for (int step = 2; step <= 33; ++step)
        expected.push_back(expected.back() + k120ms);
    for (int step = 2; step <= 8; ++step)
        expected.push_back(expected.back() + k60ms);
    EXPECT_EQ(onsets(click), expected) << "32 steps of A at 120 ms, then B at 60 ms";
    EXPECT_EQ(sound.mixer->lateStarts(), 0u);
    // When the list ends, the selection returns to the first entry and the caption shows 240, the
    // value left by B's knob of 30.
    follow([&] { return !s->DXTimer1.Enabled(); });
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_EQ(s->SongList.itemIndex(), 0);
    EXPECT_EQ(s->Label6.caption(), "240") << "the tempo box followed the second pattern";
}

TEST_F(PlaybackOffline, AnEditIsHeardWhenItComesBeforeTheLookAhead)
{
    struct Case {
        const char* when;
        int64_t pulledBeforeStep; // how far before step 5's frame the edit comes
        bool heard;
    };
    // Row 6 is step 5's row. An edit kLookAheadFrames + 1024 frames before step 5's frame arrives
    // before the look-ahead reaches that step and is heard exactly at step5. One only
    // kLookAheadFrames - 1024 frames ahead comes too late, and nothing sounds.
    const Case cases[] = {
        {"before the look-ahead", PlaybackTransport::kLookAheadFrames + 1024, true},
        {"within the look-ahead", PlaybackTransport::kLookAheadFrames - 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        for (int row = 2; row <= 17; ++row)
            s->StringGrid1.setCell(1, row, "");
        const uint64_t click = sound.frames();
        s->BitBtn3Click();
        const int64_t step5 = static_cast<int64_t>(click) + 5 * k120ms;
        sound.pullUntil(static_cast<uint64_t>(step5 - c.pulledBeforeStep));
        s->StringGrid1.setCell(1, 6, kitName("Kick"));
        // Lets the grid edit reach the transport before the rest of the step is pulled.
        QCoreApplication::processEvents();
        sound.pullUntil(static_cast<uint64_t>(step5 + k120ms));
        EXPECT_EQ(onsets(click), c.heard ? std::vector<int64_t>{step5} : std::vector<int64_t>{});
        // Stopping and pulling two more steps lets the output fall silent before the next case
        // clicks again.
        s->BitBtn4Click();
        sound.pullUntil(sound.frames() + 2 * k120ms);
    }
}

TEST_F(PlaybackOffline, NothingQueuedSoundsAfterStop)
{
    // Step 5 already sits in the mixer's queue when Stop is pressed: the
    // kick on channel 1 and the restart of a quiet slot on channel 4.
    TWave quiet;
    // One second of 16-bit mono samples at 44100 Hz: 2 bytes each × 44100.
    quiet.SetPCM(44100, 16, 1, std::vector<uint8_t>(2 * 44100, 9));
    quiet.SaveToFile(folder.file("quiet.wav"));
    // Slot 5 lies within the first sixteen and slot 21 beyond them; both cases must end the same
    // way.
    for (const int slotNumber : {5, 21}) {
        SCOPED_TRACE(slotNumber);
        slot(slotNumber).SetFileName(folder.file("quiet.wav"));
        for (int row = 2; row <= 17; ++row)
            s->StringGrid1.setCell(4, row, "");
        // Channel 4 gets only a SampleN cell on row 6, step 5, while channel 1 keeps its kicks
        // from SetUp.
        s->StringGrid1.setCell(4, 6, "Sample" + std::to_string(slotNumber));
        const uint64_t click = sound.frames();
        s->BitBtn3Click();
        const int64_t step5 = static_cast<int64_t>(click) + 5 * k120ms;
        sound.pullUntil(static_cast<uint64_t>(step5 - 1024));
        s->BitBtn4Click();
        sound.pullUntil(static_cast<uint64_t>(step5 + k120ms));
        std::vector<int64_t> expected;
        for (int step = 1; step <= 4; ++step)
            expected.push_back(static_cast<int64_t>(click) + step * k120ms);
        // Stop comes 1024 frames before step 5, so only the kicks of steps 1 to 4 may be heard.
        EXPECT_EQ(onsets(click), expected) << "a hit sounded after Stop";
        slot(slotNumber).Update(); // what the refill worker does every few tens of milliseconds
        EXPECT_FALSE(slot(slotNumber).Playing()) << "the slot's queued start was not taken back";
        sound.pullUntil(sound.frames() + 2 * k120ms);
    }
}

TEST_F(PlaybackOffline, TurningTheKnobRespacesTheStepsNotYetQueued)
{
    const uint64_t click = sound.frames();
    s->BitBtn3Click();
    sound.pullUntil(click + 3 * k120ms);
    // After three steps, nextFrame is the frame of the first step not yet queued. Gaps before it
    // stay k120ms and gaps from it on are k60ms, because the knob at 30 applies only to steps
    // still to be queued.
    const int64_t firstFast = s->Transport->nextFrame();
    s->Delay.SetValue(30);
    // Delivers the knob change to the transport.
    QCoreApplication::processEvents();
    sound.pullUntil(click + 20 * k120ms);
    const auto heard = onsets(click);
    ASSERT_EQ(heard.size(), 16u);
    const auto spacing = gaps(heard);
    for (size_t i = 0; i < spacing.size(); ++i)
        EXPECT_EQ(spacing[i], heard[i] < firstFast ? k120ms : k60ms) << "gap after step " << i + 1;
    // The turn must split the run: at least steps 1 and 2 kept the old spacing.
    EXPECT_GT(firstFast, heard[1]) << "the turn came after step 2 was queued";
}

TEST_F(PlaybackOffline, SampleCellsRestartTheirSlotAtTheirStep)
{
    TWave second;
    second.SetPCM(44100, 16, 1, std::vector<uint8_t>(2 * 44100, 9));
    second.SaveToFile(folder.file("second.wav"));
    slot(5).SetFileName(folder.file("second.wav"));
    // Slot 5 starts idle at position 20000, so reading 0 later shows the cell restarted it from
    // the beginning.
    slot(5).SetPosition(20000);
    ASSERT_EQ(slot(5).Position(), 20000);
    ASSERT_FALSE(slot(5).Playing());
    // Row 2 loses its kick, leaving Sample5 on channel 4 as the only hit of step 1.
    s->StringGrid1.setCell(1, 2, "");
    s->StringGrid1.setCell(4, 2, "Sample5");
    const uint64_t click = sound.frames();
    s->BitBtn3Click();
    // At 1024 frames into the look-ahead window before step 1, the slot already reads playing from
    // 0, because its start was queued ahead. The onset still lands exactly at click + k120ms.
    sound.pullUntil(click + k120ms - PlaybackTransport::kLookAheadFrames + 1024);
    EXPECT_TRUE(slot(5).Playing());
    EXPECT_EQ(slot(5).Position(), 0) << "the slot was not played from its start";
    sound.pullUntil(click + k120ms + 1024);
    EXPECT_EQ(sound.onset(click), static_cast<int64_t>(click + k120ms));
    s->BitBtn4Click();
}

TEST_F(Playback, ALengthThatIsNotANumberKeepsTheButtonsDisabled)
{
    // A length cell that is not a number makes Play throw EConvertError, with Play left disabled
    // and the timer off; only Stop brings the button back.
    s->StringGrid1.setCell(2, 0, "long");
    EXPECT_THROW(s->BitBtn3Click(), EConvertError);
    EXPECT_FALSE(s->BitBtn3.enabled());
    EXPECT_FALSE(s->DXTimer2.Enabled());
    s->BitBtn4Click();
    EXPECT_TRUE(s->BitBtn3.enabled());
}

class PlayListPlayback : public Playback {
protected:
    void SetUp() override
    {
        Playback::SetUp();
        // The kick on step 1 is saved into both patterns: A as the full grid at knob 60 for two
        // loops, then B, after the length is cut to eight, at knob 30 for one loop.
        s->StringGrid1.setCell(1, 2, kitName("Kick"));
        savePattern("A", 60, 2);
        setLength("8  | 4");
        savePattern("B", 30, 1);
        s->SongList.assignItems({"A", "B"});
    }

    // Ticks until the sequence ends; the interval before each tick.
    std::vector<int> play()
    {
        std::vector<int> intervals;
        // Records the interval after each tick, which is the wait before the next one; the cap of
        // 1000 ends a sequence that never stops instead of hanging the test.
        while (s->DXTimer1.Enabled() && intervals.size() < 1000) {
            s->DXTimer1Timer();
            intervals.push_back(s->DXTimer1.Interval());
        }
        return intervals;
    }
};

TEST_F(PlayListPlayback, TheSequenceHoldsEveryCellOfEveryLoop)
{
    s->BitBtn12Click();
    // A: 16 steps twice at 60; B: 8 steps once at 30.  A kick on the first
    // step of each.
    const music::Timeline& song = s->PlaySequence;
    // Starting builds the whole list up front. Step 20, for instance, is entry 0, loop 1, step 5,
    // tempo 60; only steps 0 and 32 start an entry.
    ASSERT_EQ(song.steps.size(), 32u + 8);
    for (size_t i = 0; i < song.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const music::Step& step = song.steps[i];
        const bool inA = i < 32;
        EXPECT_EQ(step.entry, inA ? 0 : 1);
        EXPECT_EQ(step.loop, inA ? static_cast<int>(i / 16) : 0);
        EXPECT_EQ(step.step, static_cast<int>(inA ? i % 16 : i - 32) + 1);
        EXPECT_EQ(step.tempo, inA ? 60 : 30);
        EXPECT_EQ(step.startsEntry, i == 0 || i == 32);
        const auto hits = song.hitsOf(step);
        if (step.step == 1) {
            ASSERT_EQ(hits.size(), 1u) << "the kick of the first step, every loop";
            EXPECT_EQ(hits[0].channel, 1);
            // The hit's number indexes the instrument list, and that entry must be the kick.
            EXPECT_EQ(s->ComboBox1.item(hits[0].number), kitName("Kick"));
        } else {
            EXPECT_TRUE(hits.empty());
        }
    }
    // Building loads each pattern into the grid in turn, so B, the last one, stays shown, and Play
    // is disabled while the list plays.
    EXPECT_EQ(s->Edit2.text(), "B") << "the grid shows the last pattern";
    EXPECT_FALSE(s->BitBtn3.enabled());
}

TEST_F(PlayListPlayback, EachPatternAtItsOwnTempo)
{
    s->BitBtn12Click();
    const auto intervals = play();
    // Forty ticks: A's 32 at 120 ms, then B's 8 at 60 ms. Afterwards the selection is back on the
    // first entry and PlaySequence is empty.
    ASSERT_EQ(intervals.size(), 40u);
    EXPECT_EQ(std::count(intervals.begin(), intervals.begin() + 32, 120), 32);
    EXPECT_EQ(std::count(intervals.begin() + 32, intervals.end(), 60), 8);
    EXPECT_EQ(s->SongList.itemIndex(), 0);
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_TRUE(s->PlaySequence.steps.empty());
}

TEST_F(PlayListPlayback, GlobalSpeedPlaysEverythingAtTheStepDelay)
{
    // With the knob at 48 and ToolButton19 switched on, every step uses the knob rather than A's
    // 60 or B's 30, so each interval is 96, twice 48. The tick before play() takes one of the 40
    // steps, hence 39, and leaves the caption at 150.
    s->Delay.SetValue(48);
    s->DelayChange();
    s->ToolButton19Click();
    EXPECT_EQ(s->BitBtn12.picture(), TSequence::GlobalSpeedOnPicture);
    s->BitBtn12Click();
    s->DXTimer1Timer();
    EXPECT_EQ(s->Label6.caption(), "150");
    const auto intervals = play();
    EXPECT_EQ(intervals.size(), 39u);
    EXPECT_EQ(std::count(intervals.begin(), intervals.end(), 96), 39);
}

TEST_F(PlayListPlayback, StartsAtTheSelectedEntry)
{
    s->SongList.assignItems({"A", "B", "B", "A", "B"});
    s->SongList.setItemIndex(2);
    s->BitBtn12Click();
    // From the third entry the list plays B, A, B: 8 + 32 + 8 = 48 steps, while the selection
    // reads 1 once started.
    EXPECT_EQ(s->SongList.itemIndex(), 1);
    EXPECT_EQ(play().size(), 8u + 32 + 8);
}

TEST_F(PlayListPlayback, RepeatSongStartsOverAtTheStartEntry)
{
    // Started at "B" (8 steps, once, knob 30): the first entry "A" (knob 60)
    // is never played, and the repeat starts at "B" again.
    s->ToolButton8Click();
    EXPECT_EQ(s->BitBtn8.picture(), TSequence::RepeatOnPicture);
    s->SongList.setItemIndex(1);
    s->BitBtn12Click();
    ASSERT_EQ(s->PlaySequence.steps.size(), 8u);
    EXPECT_EQ(s->PlaySequence.steps[0].tempo, 30);
    // Each of B's eight ticks leaves a 60 ms interval; after the eighth, PlayPos has wrapped to 0
    // and the timer still runs.
    for (int i = 0; i < 8; ++i) {
        s->DXTimer1.OnTimer();
        EXPECT_EQ(s->DXTimer1.Interval(), 60) << "step " << i + 1;
    }
    EXPECT_EQ(s->PlayPos, 0);
    EXPECT_TRUE(s->DXTimer1.Enabled());
    // The knob moves to 60 before the first repeated step. The interval stays 60 and the caption
    // 240, B's values, and PlayPos moves on to 1.
    s->Delay.SetValue(60);
    s->DXTimer1.OnTimer();
    EXPECT_EQ(s->DXTimer1.Interval(), 60) << "the repeat did not start at B";
    EXPECT_EQ(s->Label6.caption(), "240");
    EXPECT_EQ(s->PlayPos, 1);
    // Stop empties PlaySequence; the late tick after it leaves PlayPos at 1 and raises no error
    // dialog.
    s->BitBtn4Click();
    EXPECT_FALSE(s->DXTimer1.Enabled());
    EXPECT_TRUE(s->PlaySequence.steps.empty());
    s->DXTimer1.OnTimer(); // late tick after Stop
    EXPECT_EQ(s->PlayPos, 1);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(PlayListPlayback, AnEmptyListPlaysNothing)
{
    s->SongList.clear();
    // With no entries nothing starts, and both play buttons stay enabled.
    s->BitBtn12Click();
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_TRUE(s->BitBtn7.enabled());
    EXPECT_FALSE(s->DXTimer1.Enabled());
}

TEST_F(PlayListPlayback, AMissingPatternStopsTheBuilding)
{
    s->SongList.assignItems({"A", "gone"});
    // Building stops at the missing pattern with EFOpenError. The grid keeps A, the last pattern
    // loaded, and the list timer stays off.
    EXPECT_THROW(s->BitBtn12Click(), EFOpenError);
    EXPECT_FALSE(s->DXTimer1.Enabled());
    EXPECT_TRUE(s->BitBtn3.enabled() && s->BitBtn7.enabled()) << "nothing plays, so the play buttons stay usable";
    EXPECT_EQ(s->Edit2.text(), "A");
}

// A loop count from a file is believed only as far as a playable list goes:
// two thousand million loops would spell out more steps than memory holds.
TEST_F(PlayListPlayback, ALoopCountTooLargeToPlayIsRefusedBeforeAnythingPlays)
{
    // 2000000000 loops of sixteen steps would be 32 thousand million steps. Starting must throw an
    // Exception whose text contains "too long to play", with the timer off and PlaySequence empty.
    savePattern("huge", 60, 2000000000);
    s->SongList.assignItems({"A", "huge"});
    s->SongList.setItemIndex(0);
    try {
        s->BitBtn12Click();
        ADD_FAILURE() << "the play list was built";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("too long to play"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(s->DXTimer1.Enabled());
    EXPECT_TRUE(s->PlaySequence.steps.empty());
}

} // namespace
} // namespace dt
