/*
 * Journey tests that press the main window's buttons and the sample editor's knobs, then check the
 * song lists, saved files, playback timer and the instruments heard. savePattern leaves a named
 * one-hit pattern in both the library and the play list, which the list tests start from.
 * heardAfter brackets a single action and returns what sounded during it.
 */
#include "Journey.h"

#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditor.h"
#include "samples/SampleEditorView.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"
#include "ui/SequenceView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace dt {
namespace {

using test::kitName;

class ButtonsJourney : public test::Journey {
protected:
    // The grid is cleared first, so each saved pattern holds only its own instrument's hit at cell
    // 1, 2.
    void savePattern(const std::string& name, const std::string& instrument)
    {
        chooseMenu("Edit", "Clear Pattern");
        chooseLength("4  | 4");
        pickInstrument(instrument);
        clickCell(1, 2);
        saveAs(name);
    }

    std::vector<std::string> heardAfter(const std::function<void()>& action, int milliseconds)
    {
        // The 100 ms pause lets earlier sounds pass before heard is cleared, so the result holds
        // only what the action set off within the given milliseconds.
        wait(100);
        heard.clear();
        action();
        wait(milliseconds);
        return heardInstruments();
    }
};

TEST_F(ButtonsJourney, TheLibraryAndPlayListButtons)
{
    savePattern("Alpha", "Kick");
    savePattern("Beta", "Snare");
    savePattern("Gamma", "Clap");
    ASSERT_EQ(items(playList()), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));

    click(library(), listItemPoint(library(), "Beta"));
    click(button("BitBtn1"));
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Beta"})) << "add to play list";

    click(playList(), listItemPoint(playList(), "Alpha"));
    // The arrow moves the selected Alpha one place down, past the first Beta.
    click(part(mainWindow(), "UpDown1Down"));
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"Beta", "Alpha", "Gamma", "Beta"})) << "down arrow";

    // Ticks in the play list's boxes, then its bin.
    for (const char* marked : {"Alpha", "Gamma"}) {
        const QPoint row = listItemPoint(playList(), marked);
        // An x of 8 lands on the row's tick box rather than its text.
        click(playList(), {8, row.y()});
    }
    // After the move Alpha sits at index 1, so this confirms the click ticked it.
    ASSERT_TRUE(s->SongList.checked(1));
    click(button("SongBin"));
    EXPECT_EQ(items(playList()), (std::vector<std::string>{"Beta", "Beta"})) << "the bin takes the ticked entries";

    click(library(), listItemPoint(library(), "Gamma"));
    // The answer is queued before the click because the library bin asks first; with Ok it also
    // deletes Gamma.pat from the folder.
    dialogs.answers.push_back(UserDialogs::Answer::Ok);
    click(button("LibBin"));
    EXPECT_EQ(items(library()), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_FALSE(folder.exists("Gamma.pat"));

    click(button("BitBtn9"));
    EXPECT_TRUE(items(playList()).empty()) << "clear all";
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(ButtonsJourney, ThePlayListPlaysWithItsButtons)
{
    savePattern("One", "Kick");
    savePattern("Two", "Ride");
    // BitBtn12 toggles PerPatternSpeed: the first click turns it off, the second back on.
    click(button("BitBtn12"));
    EXPECT_FALSE(s->PerPatternSpeed) << "global speed";
    click(button("BitBtn12"));
    EXPECT_TRUE(s->PerPatternSpeed);
    bool started = false;
    bool ended = false;
    const auto names = heardAfter(
        [&] {
            click(button("BitBtn7"));
            // Read straight after the click: the timer runs and BitBtn3 is disabled while playing,
            // and ended waits up to 5 s for both to flip back.
            started = s->DXTimer1.Enabled() && !s->BitBtn3.enabled();
            ended = waitFor([&] { return s->BitBtn3.enabled() && !s->DXTimer1.Enabled(); }, 5000);
        },
        200);
    ASSERT_TRUE(started) << "the play list plays";
    ASSERT_TRUE(ended) << "the play list ends by itself";
    // The play list's order, One then Two, is the order in which the instruments are heard.
    EXPECT_EQ(names, (std::vector<std::string>{"Kick", "Ride"}));

    // With SongOnce off the list repeats, so it is still playing after 1.2 s until BitBtn4 stops
    // it.
    click(button("BitBtn8"));
    EXPECT_FALSE(s->SongOnce) << "repeat song";
    click(button("BitBtn7"));
    wait(1200);
    EXPECT_TRUE(s->DXTimer1.Enabled()) << "the song plays round";
    click(button("BitBtn4"));
    EXPECT_FALSE(s->DXTimer1.Enabled());
}

TEST_F(ButtonsJourney, TheGridButtonsAndTheCrossedPair)
{
    pickInstrument("Cowbell");
    // "Play instrument" is the button whose handler is named for the other.
    EXPECT_EQ(heardAfter([&] { click(button("BitBtn6")); }, 150), (std::vector<std::string>{"Cowbell"}));
    clickCell(2, 3);
    click(button("BitBtn14"));
    EXPECT_EQ(s->StringGrid1.cell(2, 3), "") << "clear pattern";
    saveAs("Saved");
    EXPECT_TRUE(folder.exists("Saved.pat")) << "\"Save pattern\" saves";
}

TEST_F(ButtonsJourney, ThePanKnobPansTheCurrentInstrument)
{
    pickInstrument("Snare");
    QWidget* pan = part(mainWindow(), "Panning");
    // Dragging 30 px up from the knob's centre changes only the current instrument's pan.
    drag(pan, {14, 14}, {0, -30});
    const int snarePan = s->DXWaveList1.Items().Find(kitName("Snare")).Pan();
    EXPECT_NE(snarePan, 0);
    EXPECT_EQ(s->DXWaveList1.Items().Find(kitName("Kick")).Pan(), 0);
}

TEST_F(ButtonsJourney, TheSampleEditorsKnobsSetTheSlot)
{
    folder.write("tone.wav", test::blankWav());
    click(part(view<ExtraSamplesView>(), "Sample4"));
    ASSERT_TRUE(waitFor([&] { return view<SampleEditorView>().isVisible(); }));
    // The open dialog's answer is queued before File, Open, so slot 4 loads tone.wav.
    dialogs.openAnswers.push_back(folder.file("tone.wav"));
    chooseMenuBar(view<SampleEditorView>(), "File", "Open");
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    TAudioFileStream& slot = program.forms.slotBank->stream(4);
    // Dragging 25 px down on each bar drives its value below zero.
    drag(part(view<SampleEditorView>(), "PanTrackBar"), {16, 16}, {0, 25});
    EXPECT_LT(slot.Pan(), 0);
    drag(part(view<SampleEditorView>(), "VolumeTrackBar"), {16, 16}, {0, 25});
    EXPECT_LT(slot.Volume(), 0);
    EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
}

TEST_F(ButtonsJourney, TheMinimiseMarkMinimisesEveryWindow)
{
    // The sample editor open beside the main window and the two side panels.
    click(part(view<ExtraSamplesView>(), "Sample2"));
    ASSERT_TRUE(waitFor([&] { return view<SampleEditorView>().isVisible(); }));
    // Only windows visible before the click are checked.
    std::vector<QWidget*> shown{&mainWindow()};
    for (const auto& window : windows->companions())
        if (window->isVisible())
            shown.push_back(window.get());
    ASSERT_GE(shown.size(), 4u);
    click(part(mainWindow(), "Label12"));
    for (QWidget* window : shown) {
        EXPECT_TRUE(waitFor([&] { return window->isMinimized(); })) << window->metaObject()->className();
        // Each window is restored once it has been seen minimised.
        window->showNormal();
    }
}

} // namespace
} // namespace dt
