#include "TempFolder.h"

#include "app/AudioSettings.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

TEST(AudioSettings, AMissingOrDamagedLineKeepsItsDefault)
{
    struct Case {
        const char* name;
        std::string text; // empty: no file at all
        bool jack;
        bool connect;
        int channel;
    } const cases[] = {
        {"no file", "", false, true, 10},
        {"as written", "output=jack\r\nconnect=no\r\nchannel=all\r\n", true, false, 0},
        {"LF lines, other order", "channel=3\noutput=default\n", false, true, 3},
        {"channel out of range", "output=jack\r\nchannel=17\r\n", true, true, 10},
        {"unknown output", "output=alsa\r\nchannel=x\r\n", false, true, 10},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        if (!c.text.empty())
            folder.write(AudioSettings::kFileName, c.text);
        const AudioSettings read = readAudioSettings(folder.file(AudioSettings::kFileName));
        EXPECT_EQ(read.jack, c.jack) << c.name;
        EXPECT_EQ(read.connectToSystem, c.connect) << c.name;
        EXPECT_EQ(read.padChannel, c.channel) << c.name;
    }
}

TEST(AudioSettings, WrittenSettingsReadBack)
{
    test::TempFolder folder;
    const std::string path = folder.file(AudioSettings::kFileName);
    writeAudioSettings(path, AudioSettings{true, false, 16});
    EXPECT_EQ(folder.read(AudioSettings::kFileName), "output=jack\r\nconnect=no\r\nchannel=16\r\n");
    const AudioSettings read = readAudioSettings(path);
    EXPECT_TRUE(read.jack);
    EXPECT_FALSE(read.connectToSystem);
    EXPECT_EQ(read.padChannel, 16);
}

} // namespace
} // namespace dt
