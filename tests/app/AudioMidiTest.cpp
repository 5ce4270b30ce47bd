#include "JackClients.h"
#include "JackServer.h"
#include "ProgramTest.h"

#include "app/AudioMidi.h"
#include "app/MidiPads.h"
#include "sound/mixer/SoundPlatform.h"

#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace dt {
namespace {

// The program started on the test's own JACK server, with the test's
// clients on its ports: a drummer on its MIDI input, and a tap on its
// left output that notes where each sound starts.
class OnJack : public ::testing::Test {
protected:
    test::JackServer server;
    std::optional<test::WorkingFolder> folder;
    std::optional<test::ScriptedDialogs> dialogs;
    std::unique_ptr<Program> program;
    TSequence* s = nullptr;

    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << "no JACK server for this test: " << server.whyNot();
        folder.emplace();
        dialogs.emplace();
        TAudioMidi::chooseForThisRun(true);
        program = std::make_unique<Program>(*dialogs, 1024, 768);
        program->CreateForms();
        TAudioMidi::chooseForThisRun(std::nullopt);
        s = program->forms.Sequence;
        ASSERT_TRUE(program->forms.AudioMidi->jackPlaying()) << dialogs->lastError();
    }
    void TearDown() override { program.reset(); }
};

// Notes at frames spread over their periods each sound the same number of
// frames after their own frame: two periods, with no jitter at all.  Only a
// pad whose thread the system did not run in time (the mixer counts it as a
// late start), or one in a period the server reported late, may sound
// later or be lost.
TEST_F(OnJack, APadSoundsTwoPeriodsAfterItsNoteEveryNoteAlike)
{
    const std::shared_ptr<SoundMixer> mixer = SoundPlatform::mixer();
    ASSERT_NE(mixer, nullptr);
    const uint64_t lateBefore = mixer->lateStarts();
    test::JackOnsets tap("Drumtide:out_left");
    test::JackDrummer drummer("Drumtide:midi_in");
    ASSERT_TRUE(tap.ready() && drummer.ready());
    std::vector<test::JackDrummer::Message> script;
    const uint32_t offsets[] = {0, 1, 37, 128, 200, 254, 255, 99, 3, 180};
    const uint8_t notes[] = {36, 38, 42, 39};
    for (size_t k = 0; k < 40; ++k)
        script.push_back(test::JackDrummer::noteOn(notes[k % 4], static_cast<uint8_t>(127 - k), 4, offsets[k % 10]));
    drummer.start(script);
    const uint64_t delay = uint64_t(kPadDelayPeriods) * test::JackServer::kPeriod;
    ASSERT_TRUE(QTest::qWaitFor([&] { return drummer.done(); }, 20000));
    // A lost sound is waited for a second at most.
    static_cast<void>(QTest::qWaitFor([&] { return tap.count() >= script.size(); }, 1000));

    const auto heard = tap.onsets();
    uint64_t onTheDelay = 0;
    uint64_t off = 0;
    for (const uint64_t sent : drummer.sentFrames()) {
        const auto sound = std::lower_bound(heard.begin(), heard.end(), sent);
        if (sound != heard.end() && *sound == sent + delay) {
            ++onTheDelay;
            continue;
        }
        ++off;
        EXPECT_TRUE(sound == heard.end() || *sound > sent + delay)
            << "the note at frame " << sent % test::JackServer::kPeriod << " of its period sounded early";
    }
#ifndef DRUMTIDE_SANITIZED
    // A sanitizer slows the pads' thread many times over, past a period on
    // a busy machine: its builds check what the pads do, this one when.
    EXPECT_GT(onTheDelay, script.size() / 2) << "two periods after the note";
    EXPECT_LE(off, mixer->lateStarts() - lateBefore + tap.xruns())
        << off << " notes sounded off the delay or not at all, more than the pads that started late and the "
        << "server's late periods: the delay varies";
#endif
}

} // namespace
} // namespace dt
