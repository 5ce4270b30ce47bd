/*
 * Drives the Audio and MIDI window as a user would, through the Setup menu, clicks and typing. It
 * then checks the errors the dialogs collected and the files written to the test folder.
 * openWindow is called again whenever a step needs the window, since OK on an accepted entry
 * closes it.
 */
#include "Journey.h"

#include "app/AudioMidi.h"
#include "app/AudioMidiView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace dt {
namespace {

class AudioMidiJourney : public test::Journey {
protected:
    AudioMidiView& openWindow()
    {
        chooseMenu("Setup", "Audio and MIDI\u2026");
        auto& window = view<AudioMidiView>();
        EXPECT_TRUE(waitFor([&] { return window.isVisible(); }));
        return window;
    }
};

// With no JACK server answering, choosing JACK says so once, the default
// output plays on, and the choice is kept for the next start.
TEST_F(AudioMidiJourney, ChoosingJackWithoutAServerSaysSoAndKeepsTheDefaultOutput)
{
    // Points JACK clients at a server name nobody runs, so connecting fails; it is unset again
    // once OK has been pressed.
    setenv("JACK_DEFAULT_SERVER", "drumtide-nobody-listens", 1);
    AudioMidiView& window = openWindow();
    click(part<QRadioButton>(window, "JackOutputItem"));
    EXPECT_TRUE(part<QRadioButton>(window, "JackOutputItem")->isChecked());
    EXPECT_FALSE(part<QRadioButton>(window, "DefaultOutput")->isChecked());
    click(part<QCheckBox>(window, "ConnectSystem"));
    typeOver(part<QLineEdit>(window, "Channel"), "all");
    click(part<QPushButton>(window, "OkButton"));
    unsetenv("JACK_DEFAULT_SERVER");

    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.lastError(), "No JACK server answers: Drumtide plays through the system's default output");
    EXPECT_FALSE(program.forms.AudioMidi->jackPlaying());
    // The file keeps output=jack although the default output plays, and connect=no comes from the
    // single click on the box that otherwise saves as yes.
    EXPECT_EQ(folder.read("AudioMidi.dat"), "output=jack\r\nconnect=no\r\nchannel=all\r\noutchannel=10\r\n");
    EXPECT_FALSE(folder.read("Panning.dat").find("jack") != std::string::npos);

    openWindow();
    EXPECT_TRUE(part<QRadioButton>(window, "DefaultOutput")->isChecked()) << "the window shows what plays";
    EXPECT_EQ(part<QLabel>(window, "Status")->text(), "Playing through the system's default output");
}

TEST_F(AudioMidiJourney, AChannelOutsideOneToSixteenIsRefusedAndNothingIsWritten)
{
    struct Case {
        const char* typed;
        bool taken;
    } const cases[] = {{"0", false}, {"17", false}, {"ten", false}, {"", false}, {"16", true}, {"1", true}};
    auto& window = view<AudioMidiView>();
    for (const Case& c : cases) {
        // An accepted entry closes the window and a refused one leaves it open, so it is reopened
        // only after an accepted case.
        if (!window.isVisible())
            openWindow();
        dialogs.errors.clear();
        typeOver(part<QLineEdit>(window, "Channel"), c.typed);
        click(part<QPushButton>(window, "OkButton"));
        EXPECT_EQ(dialogs.errors.empty(), c.taken) << "typed '" << c.typed << "'";
        if (c.taken)
            EXPECT_EQ(folder.read("AudioMidi.dat"),
                      std::string("output=default\r\nconnect=yes\r\nchannel=") + c.typed + "\r\noutchannel=10\r\n");
        else
            EXPECT_FALSE(folder.exists("AudioMidi.dat")) << "typed '" << c.typed << "'";
        EXPECT_EQ(window.isVisible(), !c.taken) << "typed '" << c.typed << "'";
    }
}

} // namespace
} // namespace dt
