// The MIDI output as a person meets it: its channel typed in "Audio and
// MIDI", and a grid click during playback through a JACK server of the
// test's own, whose recording client hears the program's left port and
// its MIDI output.
#include "JackRecorder.h"
#include "JackServer.h"
#include "Journey.h"

#include "app/AudioMidi.h"
#include "app/AudioMidiView.h"
#include "sound/mixer/SoundPlatform.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace dt {
namespace {

using Heard = test::JackRecorder::Heard;

constexpr uint8_t kNoteOnTen = 0x99;
constexpr uint8_t kKick = 36;
constexpr uint8_t kSnare = 38;

std::vector<Heard> notesOn(const std::vector<Heard>& heard, uint8_t note)
{
    std::vector<Heard> found;
    std::copy_if(heard.begin(), heard.end(), std::back_inserter(found),
                 [&](const Heard& h) { return h.bytes[0] == kNoteOnTen && h.bytes[1] == note; });
    return found;
}

class MidiOutChannelJourney : public test::Journey { };

TEST_F(MidiOutChannelJourney, TakesOneToSixteenOnly)
{
    struct Case {
        const char* typed;
        bool taken;
    } const cases[] = {{"all", false}, {"0", false}, {"17", false}, {"3", true}};
    chooseMenu("Setup", "Audio and MIDI\u2026");
    auto& window = view<AudioMidiView>();
    for (const Case& c : cases) {
        if (!window.isVisible())
            chooseMenu("Setup", "Audio and MIDI\u2026");
        ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
        dialogs.errors.clear();
        typeOver(part<QLineEdit>(window, "OutChannel"), c.typed);
        click(part<QPushButton>(window, "OkButton"));
        EXPECT_EQ(dialogs.errors.empty(), c.taken) << "typed '" << c.typed << "'";
        if (!c.taken)
            EXPECT_EQ(dialogs.lastError(), std::string("'") + c.typed + "' is not a MIDI output channel: type 1 to 16");
        EXPECT_EQ(window.isVisible(), !c.taken) << "typed '" << c.typed << "'";
    }
    EXPECT_EQ(folder.read("AudioMidi.dat"), "output=default\r\nconnect=yes\r\nchannel=10\r\noutchannel=3\r\n");
}

// The program starts on JACK, as AudioMidi.dat says.
class MidiOutJourney : public test::Journey {
protected:
    test::JackServer server;
    std::unique_ptr<test::JackRecorder> recorder;

    void prepareFolder() override
    {
        SoundPlatform::useDevice();
        folder.write("AudioMidi.dat", "output=jack\r\nconnect=no\r\n");
    }
    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << "no JACK server for this journey: " << server.whyNot();
        Journey::SetUp();
        ASSERT_TRUE(program.forms.AudioMidi->jackPlaying()) << dialogs.lastError();
        recorder = std::make_unique<test::JackRecorder>("Drumtide:midi_out", "Drumtide:out_left");
        ASSERT_TRUE(recorder->connected());
    }
    void TearDown() override
    {
        recorder.reset();
        Journey::TearDown();
    }
};

// A kick on the pattern's first step; once it has been heard, a click puts
// a snare on the grid: the snare is heard and its note goes out on the
// frame it is heard, between the kicks.  Stop ends it all.
TEST_F(MidiOutJourney, AGridClickDuringJackPlaybackIsHeardAndSent)
{
    pickInstrument("Kick");
    clickCell(1, 2);
    ASSERT_TRUE(waitFor([&] { return notesOn(recorder->heard(), kKick).size() == 1; })) << "the kick's own preview";
    click(button("BitBtn3"));
    ASSERT_TRUE(waitFor([&] { return notesOn(recorder->heard(), kKick).size() == 2; }));
    pickInstrument("Snare");
    clickCell(2, 6);
    ASSERT_TRUE(waitFor([&] { return !notesOn(recorder->heard(), kSnare).empty(); }));
    click(button("BitBtn4"));
    const std::vector<uint8_t> allNotesOff{0xB9, 123, 0};
    ASSERT_TRUE(waitFor([&] {
        const auto heard = recorder->heard();
        return std::any_of(heard.begin(), heard.end(), [&](const Heard& h) { return h.bytes == allNotesOff; });
    }));

    EXPECT_EQ(s->StringGrid1.cell(2, 6), test::kitName("Snare")) << "the click wrote the cell";
    const auto heard = recorder->heard();
    const auto snare = notesOn(heard, kSnare);
    ASSERT_EQ(snare.size(), 1u);
    EXPECT_EQ(snare[0].bytes[2], 127);
    const auto onsets = recorder->onsets();
    EXPECT_TRUE(std::find(onsets.begin(), onsets.end(), snare[0].frame) != onsets.end())
        << "the snare's note is not on the frame it is heard";
    const auto kicks = notesOn(heard, kKick);
    EXPECT_GT(snare[0].frame, kicks[1].frame);
    for (const Heard& kick : kicks)
        EXPECT_TRUE(std::find(onsets.begin(), onsets.end(), kick.frame) != onsets.end())
            << "a kick's note is not on the frame it is heard";
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const Heard& h) { return h.bytes[0] == 0xFC; }))
        << "Stop was not sent";
}

} // namespace
} // namespace dt
