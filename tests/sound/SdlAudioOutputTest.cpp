#include "MixerRig.h"
#include "PulseServer.h"
#include "TempFolder.h"

#include "sound/mixer/SdlAudioOutput.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace dt::test {
namespace {

// Sets an environment variable (or, given nothing, unsets it) for the
// life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Waits for the device thread to have pulled `periods` periods; gives up
// after a generous while so a stuck device fails the test instead of
// hanging it.
bool waitForPeriods(const SdlAudioOutput& output, uint64_t periods)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output.periodsPlayed() < periods) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(SdlAudioOutput, TheDummyDriverOpensAndPullsTheMixer)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SoundMixer mixer;
    auto ring = makeConstant(mixer, 44100, 1000);
    ASSERT_EQ(ring->play(true), MixOk);

    SdlAudioOutput output(mixer);
    ASSERT_TRUE(output.open()) << output.errorText();
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(output.driverName(), "dummy");
    EXPECT_TRUE(output.open()) << "opening an open output does nothing";
    ASSERT_TRUE(waitForPeriods(output, 12));
    EXPECT_GE(mixer.framesRendered(), 12u * SdlAudioOutput::kPeriodFrames);
    uint32_t position = 0;
    ring->getCurrentPosition(&position);
    EXPECT_GT(position, 0u);
    EXPECT_EQ(ring->status(), MixerStatus::Playing | MixerStatus::Looping);
    output.close();
    EXPECT_FALSE(output.isOpen());

    const uint64_t rendered = mixer.framesRendered();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(mixer.framesRendered(), rendered) << "a closed output no longer pulls";
}

TEST(SdlAudioOutput, TheDiskDriverRecordsWhatIsMixed)
{
    TempFolder folder;
    const std::string recording = folder.file("out.raw");
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", recording);
    SoundMixer mixer;
    auto hit = makeConstant(mixer, 2000, 12345);
    hit->setPan(10000);

    SdlAudioOutput output(mixer);
    ASSERT_TRUE(output.open()) << output.errorText();
    EXPECT_EQ(output.driverName(), "disk");
    ASSERT_TRUE(waitForPeriods(output, 2));
    ASSERT_EQ(hit->play(false), MixOk);
    const uint64_t afterPlay = output.periodsPlayed();
    ASSERT_TRUE(waitForPeriods(output, afterPlay + 6));
    EXPECT_EQ(hit->status(), 0u);
    output.close();

    const std::string bytes = folder.read("out.raw");
    ASSERT_GE(bytes.size(), 4u * 6 * SdlAudioOutput::kPeriodFrames);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    size_t first = samples.size();
    for (size_t i = 0; i < samples.size(); i += 2)
        if (samples[i + 1] != 0) {
            first = i / 2;
            break;
        }
    ASSERT_LT(first, samples.size()) << "the hit is not in the recording";
    size_t run = 0;
    while (first + run < samples.size() / 2 && samples[2 * (first + run) + 1] == 12345) {
        EXPECT_EQ(samples[2 * (first + run)], 0);
        ++run;
    }
    EXPECT_EQ(run, 2000u);
}

// Buffers made, played, changed and dropped on this thread while the device
// thread mixes them: run under the thread and address sanitizers, this is
// where a race or a use after free between the two sides would show.
TEST(SdlAudioOutput, BuffersComeAndGoWhileTheDeviceMixes)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SoundMixer mixer;
    SdlAudioOutput output(mixer);
    ASSERT_TRUE(output.open()) << output.errorText();
    auto ring = makeConstant(mixer, 4410, 100);
    ring->play(true);
    std::vector<std::shared_ptr<MixerBuffer>> kept;
    for (int round = 0; round < 150; ++round) {
        auto buffer = makeConstant(mixer, 200 + round * 10, static_cast<int16_t>(round));
        auto copy = mixer.duplicate(buffer);
        ASSERT_NE(copy, nullptr);
        buffer->setVolume(-(round % 10) * 100);
        copy->setPan(round * 50 - 5000);
        copy->setFrequency(22050 + round * 100);
        buffer->play(false);
        copy->play(round % 3 == 0);
        uint32_t position = 0;
        ring->getCurrentPosition(&position);
        EXPECT_LT(position, ring->sizeBytes());
        void* region[2] = {nullptr, nullptr};
        uint32_t size[2] = {0, 0};
        // Behind the play position, where a streaming player refills.
        const uint32_t behind = (position + ring->sizeBytes() - 400) % ring->sizeBytes();
        ASSERT_EQ(ring->lock(behind, 400, &region[0], &size[0], &region[1], &size[1]), MixOk);
        std::memset(region[0], 0, size[0]);
        if (size[1])
            std::memset(region[1], 0, size[1]);
        ring->unlock(region[0], size[0], region[1], size[1]);
        if (round % 2)
            kept.push_back(copy);
        if (round % 5 == 0 && !kept.empty())
            kept.erase(kept.begin());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const uint64_t now = output.periodsPlayed();
    ASSERT_TRUE(waitForPeriods(output, now + 2));
    kept.clear();
    output.close();
    EXPECT_EQ(ring->status(), MixerStatus::Playing | MixerStatus::Looping);
}

// SDL asks PulseAudio for one period of buffer (23 ms), which a stall of
// the machine runs dry; the output asks for its own depth instead, keeps a
// depth the user chose, and leaves the environment as it found it.
TEST(SdlAudioOutput, ThroughPulseAudioTheStreamKeepsItsBufferUnlessTheUserChoseOne)
{
#if defined(__SANITIZE_THREAD__)
    // What is checked here is a request to the server, not a handing over
    // between threads; and under ThreadSanitizer libpulse's shared-memory
    // ring reads as a race (the server's semaphores order it, unseen), and
    // pactl cannot be started once SDL's PulseAudio threads run.
    GTEST_SKIP() << "checked in the normal and AddressSanitizer builds";
#endif
    struct Case {
        std::optional<std::string> chosen; // PULSE_LATENCY_MSEC
        double atLeastMs;
        double atMostMs;
    };
    const Case cases[] = {
        {std::nullopt, 60, 150}, // 100 ms asked for; a reading moves with each pull
        {"30", 0, 45},
    };
    TempFolder folder;
    PulseServer pulse(folder.file("pulse"));
    ASSERT_TRUE(pulse.start()) << "the test's PulseAudio server did not start";
    ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
    ScopedEnv server("PULSE_SERVER", pulse.serverAddress());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("no depth chosen"));
        ScopedEnv chosen("PULSE_LATENCY_MSEC", c.chosen);
        SoundMixer mixer;
        SdlAudioOutput output(mixer);
        ASSERT_TRUE(output.open()) << output.errorText();
        EXPECT_EQ(output.driverName(), "pulseaudio");
        const char* after = std::getenv("PULSE_LATENCY_MSEC");
        EXPECT_EQ(after ? std::optional<std::string>(after) : std::nullopt, c.chosen);
        ASSERT_TRUE(waitForPeriods(output, 20));
        // The sink starts out holding far more than any stream asks for and
        // comes down to what the stream asked within a second or two; the
        // depth is read until it is in range, or for 10 s.
        std::optional<double> latency;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            latency = pulse.streamLatencyMs();
            if (latency && *latency >= c.atLeastMs && *latency <= c.atMostMs)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < giveUp);
        ASSERT_TRUE(latency) << "pactl lists no stream";
        EXPECT_GE(*latency, c.atLeastMs);
        EXPECT_LE(*latency, c.atMostMs);
        output.close();
    }
}

TEST(SdlAudioOutput, AMissingDeviceIsReportedAndTheMixerStillWorks)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    SoundMixer mixer;
    SdlAudioOutput output(mixer);
    EXPECT_FALSE(output.open());
    EXPECT_FALSE(output.isOpen());
    EXPECT_FALSE(output.errorText().empty());
    EXPECT_EQ(output.driverName(), "");
    output.close();

    auto buffer = makeConstant(mixer, 100, 1);
    EXPECT_EQ(buffer->play(false), MixOk);
    EXPECT_EQ(mixer.framesRendered(), 0u);
}

} // namespace
} // namespace dt::test
