/*
 * Checks how readArguments reads --audio: only the lower-case words jack and default are taken,
 * anything else, empty included, makes the action Wrong with a message, an argument after "--" is
 * a file name, and --help wins over a wrong --audio.
 */
#include "app/ProgramArguments.h"

#include <gtest/gtest.h>

namespace dt {
namespace {

TEST(ProgramArguments, AudioChoosesJackOrTheDefaultOutputAndNothingElse)
{
    using Action = ProgramArguments::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::string audio;
        std::vector<std::string> files;
    } const cases[] = {
        {{"--audio=jack", "a.sng"}, Action::Run, "jack", {"a.sng"}},
        {{"--audio=default"}, Action::Run, "default", {}},
        {{"--audio=pulse"}, Action::Wrong, "", {}},
        {{"--audio="}, Action::Wrong, "", {}},
        {{"--audio=JACK"}, Action::Wrong, "", {}},
        {{"--", "--audio=jack"}, Action::Run, "", {"--audio=jack"}},
        {{"--audio=pulse", "--help"}, Action::Help, "", {}},
    };
    for (const Case& c : cases) {
        const ProgramArguments read = readArguments(c.arguments);
        EXPECT_EQ(read.action, c.action) << c.arguments[0];
        EXPECT_EQ(read.audio, c.audio) << c.arguments[0];
        EXPECT_EQ(read.files, c.files) << c.arguments[0];
    }
    // The message quotes the refused value as given.
    EXPECT_EQ(readArguments({"--audio=pulse"}).wrong, "--audio takes jack or default, not 'pulse'");
}

} // namespace
} // namespace dt
