#include "JackRecorder.h"
#include "JackServer.h"
#include "MixerRig.h"

#include "sound/jack/JackOutput.h"
#include "sound/mixer/SoundPlatform.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace dt::test {
namespace {

bool waitFor(const std::function<bool()>& condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A sound of the mixer's own rate plays one output frame per frame; one of
// another rate is resampled to the mixer's.
TEST(MixerRate, ASoundLastsItsDurationAtTheMixersRate)
{
    struct Case {
        uint32_t mixerRate;
        uint32_t soundRate;
        uint64_t framesHeard;
    } const cases[] = {
        {44100, 44100, 4410},
        {48000, 48000, 4800},
        {48000, 44100, 4800},
        {44100, 48000, 4410},
    };
    for (const Case& c : cases) {
        SoundMixer mixer({}, 0, c.mixerRate);
        EXPECT_EQ(mixer.outputFormat().samplesPerSec, c.mixerRate);
        auto sound = makeConstant(mixer, c.soundRate / 10, 1000, c.soundRate);
        ASSERT_EQ(sound->play(false), MixOk);
        std::vector<int16_t> out(2 * 8192);
        mixer.render(out.data(), 8192);
        uint64_t heard = 0;
        while (heard < 8192 && out[2 * heard] != 0)
            ++heard;
        // The last frame may fall on either side of the sound's end.
        EXPECT_NEAR(static_cast<double>(heard), static_cast<double>(c.framesHeard), 1.0)
            << c.soundRate << " Hz sound on a " << c.mixerRate << " Hz mixer";
    }
}

TEST(JackOutput, WithoutAServerOpenSaysSoAndPlaysNothing)
{
    const char* old = std::getenv("JACK_DEFAULT_SERVER");
    const std::string kept = old ? old : "";
    setenv("JACK_DEFAULT_SERVER", "drumtide-nobody-listens", 1);
    JackOutput output;
    EXPECT_FALSE(output.open());
    EXPECT_EQ(output.errorText(), "No JACK server is running");
    EXPECT_FALSE(output.isOpen());
    if (old)
        setenv("JACK_DEFAULT_SERVER", kept.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

// A client of the test's own records what the program's left port plays.
class Listener {
public:
    explicit Listener(const std::string& source)
    {
        client_ = jack_client_open("listener", JackNoStartServer, nullptr);
        if (!client_)
            return;
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(
            client_,
            [](jack_nframes_t frames, void* self) {
                auto* listener = static_cast<Listener*>(self);
                const auto* samples = static_cast<const float*>(jack_port_get_buffer(listener->in_, frames));
                for (jack_nframes_t k = 0; k < frames; ++k)
                    if (samples[k] != 0.0f)
                        listener->last_.store(samples[k]);
                return 0;
            },
            this);
        jack_activate(client_);
        jack_connect(client_, source.c_str(), jack_port_name(in_));
    }
    ~Listener()
    {
        if (client_)
            jack_client_close(client_);
    }
    float lastHeard() const { return last_.load(); }

private:
    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::atomic<float> last_{0.0f};
};

// A client of the test's own that sends two note-ons, at frames 10 and 110
// of one period, to the program's MIDI input.
class Sender {
public:
    Sender()
    {
        client_ = jack_client_open("sender", JackNoStartServer, nullptr);
        if (!client_)
            return;
        out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(
            client_,
            [](jack_nframes_t frames, void* self) {
                auto* sender = static_cast<Sender*>(self);
                void* buffer = jack_port_get_buffer(sender->out_, frames);
                jack_midi_clear_buffer(buffer);
                if (sender->armed_.exchange(false)) {
                    const jack_midi_data_t kick[] = {0x99, 36, 127};
                    const jack_midi_data_t snare[] = {0x99, 38, 14};
                    jack_midi_event_write(buffer, kFirstFrame, kick, sizeof kick);
                    jack_midi_event_write(buffer, kFirstFrame + kApart, snare, sizeof snare);
                }
                return 0;
            },
            this);
        jack_activate(client_);
        jack_connect(client_, jack_port_name(out_), "Drumtide:midi_in");
    }
    ~Sender()
    {
        if (client_)
            jack_client_close(client_);
    }
    void send() { armed_.store(true); }

    static constexpr jack_nframes_t kFirstFrame = 10;
    static constexpr jack_nframes_t kApart = 100;

private:
    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::atomic<bool> armed_{false};
};

class JackOutputOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server_.running())
            GTEST_SKIP() << "no JACK server for this test: " << server_.whyNot();
    }
    JackServer server_;
};

TEST_F(JackOutputOnServer, PlaysTheMixerAtTheServersRateThroughItsPorts)
{
    JackOutput output;
    ASSERT_TRUE(output.open()) << output.errorText();
    EXPECT_EQ(output.sampleRate(), JackServer::kRate);
    EXPECT_EQ(output.periodFrames(), JackServer::kPeriod);
    EXPECT_EQ(output.clientName(), "Drumtide");

    auto mixer = std::make_shared<SoundMixer>(MixClock{}, SoundMixer::kDefaultLatencyFrames, output.sampleRate());
    auto loop = makeConstant(*mixer, 4800, 16384, JackServer::kRate);
    ASSERT_EQ(loop->play(true), MixOk);
    ASSERT_TRUE(output.start(mixer, false)) << output.errorText();

    jack_client_t* looker = jack_client_open("looker", JackNoStartServer, nullptr);
    ASSERT_NE(looker, nullptr);
    for (const char* port : {"Drumtide:out_left", "Drumtide:out_right", "Drumtide:midi_in", "Drumtide:midi_out"})
        EXPECT_NE(jack_port_by_name(looker, port), nullptr) << port;
    jack_client_close(looker);

    Listener listener("Drumtide:out_left");
    ASSERT_TRUE(waitFor([&] { return listener.lastHeard() != 0.0f; }));
    EXPECT_GT(listener.lastHeard(), 0.0f);
    EXPECT_FALSE(output.lost());
}

// Each note keeps its own frame, and that frame's moment on the steady
// clock, which is what a pad's sound is stamped with.
TEST_F(JackOutputOnServer, MidiInputKeepsEachEventsFrame)
{
    JackOutput output;
    ASSERT_TRUE(output.open()) << output.errorText();
    auto mixer = std::make_shared<SoundMixer>(MixClock{}, SoundMixer::kDefaultLatencyFrames, output.sampleRate());
    ASSERT_TRUE(output.start(mixer, false));
    Sender sender;
    sender.send();

    std::vector<JackOutput::MidiInEvent> got;
    ASSERT_TRUE(waitFor([&] {
        JackOutput::MidiInEvent event;
        while (output.takeMidiIn(event))
            got.push_back(event);
        return got.size() >= 2;
    }));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes[1], 36);
    EXPECT_EQ(got[1].bytes[1], 38);
    EXPECT_EQ(got[1].bytes[2], 14);
    EXPECT_EQ(got[1].frame - got[0].frame, Sender::kApart);
    EXPECT_EQ(got[0].frame % JackServer::kPeriod, Sender::kFirstFrame) << "the frame within its period";
    const double apartNs = 1e9 * Sender::kApart / JackServer::kRate;
    // The server times frames by the periods it measures (the dummy back
    // end's run a little long), in whole microseconds: within 1 %.
    EXPECT_NEAR(static_cast<double>(got[1].timeNs - got[0].timeNs), apartNs, apartNs / 100);
    // The server's clock read now, put on the steady clock, is the steady
    // clock's now (the two clocks drift apart by the system's corrections).
    const auto steadyNow = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const int64_t before = steadyNow();
    const int64_t server = JackOutput::steadyNs(jack_get_time());
    const int64_t after = steadyNow();
    EXPECT_GE(server, before - 1000000) << "not on the steady clock";
    EXPECT_LE(server, after + 1000000) << "not on the steady clock";
    EXPECT_NEAR(static_cast<double>(after - got[0].timeNs), 0.0, 2e9) << "the events came moments ago";
}

// Notes and clock scheduled ahead in the mixer's frames leave the MIDI
// output on the server frames where those mixer frames play, whatever
// period they fall in.
TEST_F(JackOutputOnServer, NotesAndClockGoOutOnTheFramesTheirMixerFramesPlay)
{
    JackOutput output;
    ASSERT_TRUE(output.open()) << output.errorText();
    auto mixer = std::make_shared<SoundMixer>(MixClock{}, SoundMixer::kDefaultLatencyFrames, output.sampleRate());
    ASSERT_TRUE(output.start(mixer, false));
    JackRecorder recorder("Drumtide:midi_out");
    ASSERT_TRUE(recorder.connected());
    ASSERT_TRUE(waitFor([&] { return output.periodsPlayed() > 4; }));

    // Half a second ahead: every call is in the ring before its period.
    const auto at = static_cast<int64_t>(mixer->framesRendered()) + JackServer::kRate / 2 + 3;
    const double framesPerStep = 6000.0; // a clock tick every 1000 frames
    output.start(at, framesPerStep);
    output.hit(at + 10, 36, 127);
    output.hit(at + 1300, 38, 71);
    output.step(at + 1500, 3000.0); // from here a tick every 500 frames
    output.stop(at + 2500, false);
    const uint32_t noteOff = 2400; // the kick's own note-off comes before the stop

    const uint64_t server = output.serverFrameOf(at);
    struct Expected {
        uint64_t frame;
        std::vector<uint8_t> bytes;
    } const expected[] = {
        {0, {0xF2, 0, 0}},     {0, {0xFA}},           {0, {0xF8}},
        {10, {0x99, 36, 127}}, {1000, {0xF8}},        {1300, {0x99, 38, 71}},
        {1500, {0xF8}},        {2000, {0xF8}},        {10 + noteOff, {0x89, 36, 0}},
        {2500, {0xFC}},        {2500, {0x89, 38, 0}}, {2500, {0xB9, 123, 0}},
    };
    ASSERT_TRUE(waitFor([&] { return recorder.heard().size() >= std::size(expected); }));
    const auto heard = recorder.heard();
    ASSERT_EQ(heard.size(), std::size(expected));
    for (size_t k = 0; k < heard.size(); ++k) {
        EXPECT_EQ(heard[k].serverFrame - server, expected[k].frame) << "message " << k;
        EXPECT_EQ(heard[k].bytes, expected[k].bytes) << "message " << k;
    }
}

TEST_F(JackOutputOnServer, AMixerAtAnotherRateIsRefused)
{
    JackOutput output;
    ASSERT_TRUE(output.open()) << output.errorText();
    EXPECT_FALSE(output.start(std::make_shared<SoundMixer>(), false));
}

// The server going away stops the pulls and says so; the mixer and its
// sounds stay, and SDL's output takes the same mixer over.
TEST_F(JackOutputOnServer, WhenTheServerStopsTheDefaultOutputTakesTheSameMixer)
{
    SoundPlatform::useDevice();
    JackOutput output;
    ASSERT_TRUE(output.open()) << output.errorText();
    auto mixer = SoundPlatform::pullElsewhere(output.sampleRate());
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->outputRate(), JackServer::kRate);
    auto loop = makeConstant(*mixer, 4800, 1000, JackServer::kRate);
    ASSERT_EQ(loop->play(true), MixOk);
    ASSERT_TRUE(output.start(mixer, false));
    ASSERT_TRUE(waitFor([&] { return output.periodsPlayed() > 4; }));

    server_.stop();
    ASSERT_TRUE(waitFor([&] { return output.lost(); }));
    EXPECT_FALSE(output.lostReason().empty());
    output.close();

    ASSERT_TRUE(SoundPlatform::pullHere());
    EXPECT_EQ(SoundPlatform::mixer(), mixer);
    const uint64_t before = mixer->framesRendered();
    EXPECT_TRUE(waitFor([&] { return mixer->framesRendered() > before + 4096; }));
    SoundPlatform::useDevice();
}

} // namespace
} // namespace dt::test
