/*
 * Checks that readAudioSettings turns the settings file's key=value lines into the output choice,
 * the system connection and the pad and output channels, keeping each field's default when its
 * line is missing or damaged, and that writeAudioSettings writes CRLF lines that read back
 * unchanged.
 */
#include "TempFolder.h"

#include "app/AudioSettings.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

TEST(AudioSettings, AMissingOrDamagedLineKeepsItsDefault)
{
    // Each case gives a file's text and the settings expected from it; outChannel starts at 10, so
    // only cases that change it spell it out.
    struct Case {
        const char* name;
        std::string text; // empty: no file at all
        bool jack;
        bool connect;
        int channel;
        int outChannel = 10;
    } const cases[] = {
        {"no file", "", false, true, 10},
        {"as written", "output=jack\r\nconnect=no\r\nchannel=all\r\noutchannel=2\r\n", true, false, 0, 2},
        {"LF lines, other order", "outchannel=16\nchannel=3\noutput=default\n", false, true, 3, 16},
        {"channel out of range", "output=jack\r\nchannel=17\r\noutchannel=17\r\n", true, true, 10},
        {"unknown output", "output=alsa\r\nchannel=x\r\n", false, true, 10},
        {"the output takes no 'all'", "outchannel=all\r\n", false, true, 10},
    };
    // Each case gets its own folder so that no file from an earlier case is read; an empty text
    // writes no file at all.
    for (const Case& c : cases) {
        test::TempFolder folder;
        if (!c.text.empty())
            folder.write(AudioSettings::kFileName, c.text);
        const AudioSettings read = readAudioSettings(folder.file(AudioSettings::kFileName));
        EXPECT_EQ(read.jack, c.jack) << c.name;
        EXPECT_EQ(read.connectToSystem, c.connect) << c.name;
        EXPECT_EQ(read.padChannel, c.channel) << c.name;
        EXPECT_EQ(read.outChannel, c.outChannel) << c.name;
    }
}

TEST(AudioSettings, WrittenSettingsReadBack)
{
    test::TempFolder folder;
    const std::string path = folder.file(AudioSettings::kFileName);
    // The fields go in the order jack, connectToSystem, padChannel, outChannel, as the checks
    // below show.
    writeAudioSettings(path, AudioSettings{true, false, 16, 3});
    EXPECT_EQ(folder.read(AudioSettings::kFileName), "output=jack\r\nconnect=no\r\nchannel=16\r\noutchannel=3\r\n");
    const AudioSettings read = readAudioSettings(path);
    EXPECT_TRUE(read.jack);
    EXPECT_FALSE(read.connectToSystem);
    EXPECT_EQ(read.padChannel, 16);
    EXPECT_EQ(read.outChannel, 3);
}

} // namespace
} // namespace dt
