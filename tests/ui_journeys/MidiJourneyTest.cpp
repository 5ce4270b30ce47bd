#include "JackClients.h"
#include "JackServer.h"
#include "Journey.h"

#include "app/AudioMidi.h"
#include "sound/mixer/SoundPlatform.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>

#include <gtest/gtest.h>

#include <optional>

namespace dt {
namespace {

using test::JackDrummer;
using test::kitName;

// The program plays through the test's own JACK server, with a drummer
// client on its MIDI input.
class MidiJourney : public test::Journey {
protected:
    test::JackServer server;
    std::optional<JackDrummer> drummer;

    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << "no JACK server for this journey: " << server.whyNot();
        // The journey's offline ear gives way to the server.
        SoundPlatform::useDevice();
        TAudioMidi::chooseForThisRun(true);
        Journey::SetUp();
        TAudioMidi::chooseForThisRun(std::nullopt);
        ASSERT_TRUE(program.forms.AudioMidi->jackPlaying()) << dialogs.lastError();
        drummer.emplace("Drumtide:midi_in");
        ASSERT_TRUE(drummer->ready());
    }
    void TearDown() override
    {
        drummer.reset();
        Journey::TearDown();
    }

    // Whether the Edit menu shows the item ticked (the menu is opened and
    // closed again with the mouse).
    bool ticked(const char* item)
    {
        click(part<QLabel>(mainWindow(), "Edit"));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        bool checked = false;
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromLatin1(item))
                checked = action->isChecked();
        key(menu, Qt::Key_Escape);
        return checked;
    }
    bool playing() const { return s->DXTimer1.Enabled() || s->DXTimer2.Enabled(); }
    void play(std::vector<JackDrummer::Message> script)
    {
        drummer->start(std::move(script));
        ASSERT_TRUE(waitFor([&] { return drummer->done(); }, 20000));
    }
};

// Notes played along a pattern land in the grid, each on its own
// instrument's cell, one step apart as they were played; one Undo takes
// the whole take back.
TEST_F(MidiJourney, RecordFromMidiWritesATakeThatOneUndoTakesBack)
{
    chooseMenu("Edit", "Record from MIDI");
    EXPECT_TRUE(ticked("Record from MIDI"));
    EXPECT_FALSE(ticked("Follow transport"));

    struct Played {
        uint8_t note;
        const char* instrument;
    } const played[] = {
        {36, "Kick"},     {38, "Snare"},     {39, "Clap"},       {42, "ClsHiat"},
        {46, "OpenHiat"}, {44, "PedalHiat"}, {35, "Short Kick"},
    };
    // A step is 120 ms, 22.5 periods: 23 periods apart, each note is
    // nearest the step after the last one's.
    std::vector<JackDrummer::Message> script;
    for (const Played& p : played)
        script.push_back(JackDrummer::noteOn(p.note, 127, script.empty() ? 40 : 23, 100));
    click(button("BitBtn3"));
    ASSERT_TRUE(playing());
    play(script);
    ASSERT_TRUE(waitFor([&] {
        int written = 0;
        for (int row = 2; row <= s->PlayLength + 1; ++row)
            for (int channel = 1; channel <= 6; ++channel)
                written += s->StringGrid1.cell(channel, row).empty() ? 0 : 1;
        return written == static_cast<int>(std::size(played));
    })) << "every note is written";
    click(button("BitBtn4"));

    int firstRow = 0;
    for (int row = 2; row <= s->PlayLength + 1 && firstRow == 0; ++row)
        if (!s->StringGrid1.cell(1, row).empty())
            firstRow = row;
    ASSERT_GT(firstRow, 1);
    for (size_t k = 0; k < std::size(played); ++k) {
        const int row = firstRow + static_cast<int>(k);
        std::string expected = kitName(played[k].instrument);
        expected[11] = '1';
        EXPECT_EQ(s->StringGrid1.cell(1, row), expected) << "note " << k << ", the row's first empty channel";
    }

    chooseMenu("Edit", "Undo");
    for (int row = 2; row <= s->PlayLength + 1; ++row)
        for (int channel = 1; channel <= 6; ++channel)
            EXPECT_EQ(s->StringGrid1.cell(channel, row), "") << "row " << row << ", channel " << channel;
}

// With Follow transport on, MIDI Start and Stop from other gear, and the
// server's transport rolling and stopping, start and stop the pattern.
TEST_F(MidiJourney, FollowTransportStartsAndStopsWithOtherGear)
{
    constexpr uint8_t kStart = 0xFA;
    constexpr uint8_t kContinue = 0xFB;
    constexpr uint8_t kStop = 0xFC;
    play({JackDrummer::realTime(kStart, 1)});
    wait(200);
    EXPECT_FALSE(playing()) << "Follow transport is off";

    chooseMenu("Edit", "Follow transport");
    EXPECT_TRUE(ticked("Follow transport"));
    for (const uint8_t start : {kStart, kContinue}) {
        play({JackDrummer::realTime(start, 1)});
        EXPECT_TRUE(waitFor([&] { return s->DXTimer2.Enabled(); })) << int(start);
        play({JackDrummer::realTime(kStop, 1)});
        EXPECT_TRUE(waitFor([&] { return !playing(); })) << int(start);
    }

    test::rollJackTransport(true);
    EXPECT_TRUE(waitFor([&] { return s->DXTimer2.Enabled(); })) << "the server's transport rolls";
    test::rollJackTransport(false);
    EXPECT_TRUE(waitFor([&] { return !playing(); })) << "the server's transport stops";

    // With the play list in focus, the play list plays.
    saveAs("groove");
    doubleClick(library(), listItemPoint(library(), "groove"));
    ASSERT_FALSE(items(playList()).empty());
    click(playList(), listItemPoint(playList(), items(playList()).front()));
    play({JackDrummer::realTime(kStart, 1)});
    EXPECT_TRUE(waitFor([&] { return s->DXTimer1.Enabled(); })) << "the play list plays";
    play({JackDrummer::realTime(kStop, 1)});
    EXPECT_TRUE(waitFor([&] { return !playing(); }));
}

} // namespace
} // namespace dt
