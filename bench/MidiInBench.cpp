// Pads and recording from the MIDI input, through a JACK server of the
// bench's own (dummy back end, 48 000 Hz, 256-frame periods).
//
// Pad delay: 1000 note-ons from a drummer client, each at its own frame of
// a period, a sound per note; a listening client notes each sound's first
// frame.  The delay is that frame minus the note's; jitter is the spread
// of the delays.  Baseline, in the same run: pads taken from the MIDI
// input every 2 ms by a timer on the main thread and stamped with the
// moment of the note's frame (the mixer's clock path).
//
// Recording: notes at 16 a second for 30 seconds placed on the steps of a
// pattern playing at 120 ms a step, as a take places them: notes lost is
// notes sent minus notes placed.
#include "JackClients.h"
#include "JackServer.h"

#include "app/MidiPads.h"
#include "app/PadPlayer.h"
#include "sequencer/MidiRecording.h"
#include "sequencer/PlaybackVoices.h"
#include "sound/jack/JackOutput.h"
#include "sound/mixer/Mixer.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using dt::test::JackDrummer;

constexpr size_t kNotes = 1000;
// Notes this many periods apart, so that the baseline's sounds (their delay
// varies by more than a period) still come in order.
constexpr uint32_t kPeriodsApart = 6;
constexpr uint8_t kKick = 36;

std::shared_ptr<dt::MixerBuffer> click(dt::SoundMixer& mixer)
{
    constexpr uint32_t frames = 32;
    const auto format = dt::PcmFormat::make(48000, 16, 1);
    auto buffer = mixer.createBuffer(format, 2 * frames, dt::MixerFlags::ControlAll);
    void* region = nullptr;
    uint32_t size = 0;
    buffer->lock(0, 2 * frames, &region, &size, nullptr, nullptr);
    std::vector<int16_t> samples(frames, 12000);
    std::memcpy(region, samples.data(), size);
    buffer->unlock(region, size);
    return buffer;
}

bool waitUntil(const std::function<bool()>& condition, int seconds)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<JackDrummer::Message> notes(size_t count, uint32_t periodsApart)
{
    std::vector<JackDrummer::Message> script;
    for (size_t k = 0; k < count; ++k)
        script.push_back(
            JackDrummer::noteOn(kKick, 127, k == 0 ? 4 : periodsApart, static_cast<uint32_t>((k * 37) % 256)));
    return script;
}

// Each note's sound is the first that starts within kHeardWithin frames
// after it; a note with none was not heard (its sound fell in a period the
// server skipped, or it did not sound).
constexpr uint64_t kHeardWithin = 4000;

void reportDelays(const char* what, const std::vector<uint64_t>& sent, const std::vector<uint64_t>& heard)
{
    std::vector<int64_t> delays;
    for (const uint64_t note : sent) {
        const auto sound = std::lower_bound(heard.begin(), heard.end(), note);
        if (sound != heard.end() && *sound - note < kHeardWithin)
            delays.push_back(static_cast<int64_t>(*sound - note));
    }
    if (delays.empty()) {
        std::printf("%-36s nothing heard of %zu notes\n", what, sent.size());
        return;
    }
    std::vector<int64_t> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    const int64_t low = sorted.front();
    const int64_t high = sorted.back();
    const int64_t median = sorted[sorted.size() / 2];
    const auto atMedian = std::count(delays.begin(), delays.end(), median);
    std::printf("%-36s delay %lld .. %lld frames (%.2f .. %.2f ms), median %lld; jitter %lld frames; "
                "%zu of %zu notes at the median, %zu not heard\n",
                what, static_cast<long long>(low), static_cast<long long>(high), low / 48.0, high / 48.0,
                static_cast<long long>(median), static_cast<long long>(high - low), static_cast<size_t>(atMedian),
                sent.size(), sent.size() - delays.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    dt::test::JackServer server;
    if (!server.running()) {
        std::printf("no JACK server: %s\n", server.whyNot().c_str());
        return 0;
    }
    dt::JackOutput output;
    if (!output.open()) {
        std::printf("%s\n", output.errorText().c_str());
        return 1;
    }
    auto mixer =
        std::make_shared<dt::SoundMixer>(dt::MixClock{}, dt::SoundMixer::kDefaultLatencyFrames, output.sampleRate());
    output.start(mixer, false);
    dt::test::JackOnsets tap("Drumtide:out_left");
    JackDrummer drummer("Drumtide:midi_in");
    auto sound = click(*mixer);
    // The drummer plays the notes; each sound heard is paired with its note.
    const auto playNotes = [&](const char* what) {
        const size_t before = tap.count();
        drummer.start(notes(kNotes, kPeriodsApart));
        waitUntil([&] { return drummer.done(); }, 120);
        waitUntil([] { return false; }, 1);
        const auto onsets = tap.onsets();
        reportDelays(what, drummer.sentFrames(),
                     std::vector<uint64_t>(onsets.begin() + static_cast<std::ptrdiff_t>(before), onsets.end()));
        std::printf("%-36s %u so far\n", "periods the server reported late", tap.xruns());
    };

    // Baseline: the main thread takes the notes and stamps their plays.
    {
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            dt::JackOutput::MidiInEvent event;
            while (output.takeMidiIn(event)) {
                if (dt::padNote(event.bytes.data(), event.size, 0) < 0)
                    continue;
                const dt::StampScope at{std::chrono::steady_clock::time_point(std::chrono::nanoseconds(event.timeNs))};
                sound->stop();
                sound->setCurrentPosition(0);
                sound->play(false);
            }
        });
        poll.start();
        playNotes("stamped on the main thread (before)");
    }

    // The pads as the program plays them now.
    std::vector<dt::JackOutput::MidiInEvent> handed;
    std::mutex handedMutex;
    {
        dt::PadPlayer pads(output, [&](const dt::JackOutput::MidiInEvent& event) {
            std::lock_guard lock(handedMutex);
            handed.push_back(event);
        });
        auto kit = std::make_shared<dt::PadPlayer::Kit>();
        dt::PlaybackVoices::Slots streams{};
        std::vector<dt::PlaybackVoices::KitSound> sounds(2);
        sounds[1].sound = sound;
        sounds[1].frequency = 48000;
        kit->voices = std::make_shared<dt::PlaybackVoices>(mixer, std::move(sounds), streams, nullptr, true);
        dt::music::Hit hit;
        hit.number = 1;
        kit->notes[kKick] = hit;
        pads.publish(kit);
        const uint64_t lateBefore = mixer->lateStarts();
        playNotes("pad thread, on the frame (now)");
        std::printf("%-36s %llu (the pad thread missed its period)\n", "pads started late",
                    static_cast<unsigned long long>(mixer->lateStarts() - lateBefore));

        // Recording: 16 notes a second, 3000 frames apart, for 30 seconds.
        {
            std::lock_guard lock(handedMutex);
            handed.clear();
        }
        constexpr size_t kTakeNotes = 16 * 30;
        constexpr uint64_t kApart = 48000 / 16;
        std::vector<JackDrummer::Message> script;
        uint64_t lastPeriod = 0;
        for (size_t k = 0; k < kTakeNotes; ++k) {
            const uint64_t frame = 4 * 256 + k * kApart;
            const uint64_t period = frame / 256;
            script.push_back(JackDrummer::noteOn(kKick, 100, static_cast<uint32_t>(period - lastPeriod),
                                                 static_cast<uint32_t>(frame % 256)));
            lastPeriod = period;
        }
        drummer.start(script);
        waitUntil([&] { return drummer.done(); }, 120);
        waitUntil([] { return false; }, 1);
        std::vector<dt::JackOutput::MidiInEvent> taken;
        {
            std::lock_guard lock(handedMutex);
            taken = handed;
        }
        // The pattern's steps, 120 ms apart, from before the first note on.
        dt::MidiTake take;
        take.begin();
        const int64_t first = taken.empty() ? 0 : taken.front().mixerFrame - 1000;
        constexpr int64_t kStep = 5760;
        int step = 0;
        size_t placed = 0;
        for (const auto& event : taken) {
            while (first + step * kStep <= event.mixerFrame)
                take.stepSounded(2 + step % 16, first + step * kStep), ++step;
            take.add({event.mixerFrame, "Kick      [1]"});
            placed += take.takePlaced().size();
        }
        placed += take.finish(2 + step % 16, kStep).size();
        std::printf("%-36s %zu sent, %zu taken from the input, %zu placed, %zu lost\n", "recording, 16 notes a second",
                    kTakeNotes, taken.size(), placed, kTakeNotes - placed);
    }
    output.close();
    return 0;
}
