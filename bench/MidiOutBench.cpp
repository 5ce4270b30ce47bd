// Notes and clock on the JACK client's MIDI output, against the default
// output in the same run:
//   - a play list on repeat (pattern A of 16 steps at 120 ms, pattern B of
//     16 at 60 ms) for DRUMTIDE_BENCH_MIDI_SECONDS (600 unless set) through
//     a JACK server of the benchmark's own (dummy back end, 48 000 Hz,
//     256-frame periods), recorded by a client of its own: each note-on
//     against its hit's onset on the audio port, each step's gap against
//     its tempo, each clock tick against its frame (a sixth of the step
//     from the step's own frame), in frames;
//   - CPU of the whole process with the idle program, then while a
//     pattern plays on repeat at 120 ms, through the default output and
//     through JACK (with its notes and clock going out).
// Without jackd only the default output's figures are printed.
#include "BenchFolder.h"
#include "BenchTools.h"
#include "JackRecorder.h"
#include "JackServer.h"
#include "app/AudioMidi.h"
#include "app/Program.h"
#include "sequencer/Sequencer.h"
#include "sound/mixer/SoundPlatform.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using namespace bench;
using Heard = dt::test::JackRecorder::Heard;
using dt::test::framesOf;

constexpr int Steps = 16;
constexpr int ClickFrames = 40;
constexpr int DefaultSeconds = 600;
constexpr uint64_t Step120 = 5760; // frames at 48 000 Hz
constexpr uint64_t Step60 = 2880;
constexpr uint8_t NoteOnTen = 0x99;
constexpr uint8_t Clock = 0xF8;
constexpr uint8_t Stop = 0xFC;

struct Load {
    double idle = 0;
    double playing = 0;
};

// The program started in home with the output AudioMidi.dat names; the two
// patterns saved and the play list made.
void withProgram(const std::filesystem::path& home, bool jack, const std::function<void(dt::TSequence&)>& run)
{
    std::ofstream(home / "AudioMidi.dat") << (jack ? "output=jack\r\n" : "output=default\r\n") << "connect=no\r\n";
    SilentDialogs dialogs;
    dt::Program program(dialogs, 1024, 768);
    program.CreateForms();
    if (jack && !program.forms.AudioMidi->jackPlaying()) {
        std::printf("  the program did not start on JACK\n");
        return;
    }
    dt::TSequence& s = *program.forms.Sequence;
    makeBenchPlayList(s);
    s.SongList.setItemIndex(0);
    if (s.PatternOnce)
        s.ToolButton3Click();
    if (s.SongOnce)
        s.ToolButton8Click();
    run(s);
}

Load measureLoad(dt::TSequence& s)
{
    runEventLoopFor(1500);
    Load load;
    load.idle = loadPercent(5000);
    s.BitBtn3Click();
    runEventLoopFor(500);
    load.playing = loadPercent(10000);
    s.BitBtn4Click();
    runEventLoopFor(300);
    return load;
}

uint64_t distance(uint64_t a, uint64_t b)
{
    return a > b ? a - b : b - a;
}

void reportTiming(const std::vector<Heard>& heard, const std::vector<uint64_t>& onsets, int seconds,
                  uint64_t lateStarts)
{
    const auto notes = framesOf(heard, NoteOnTen);
    const auto ticks = framesOf(heard, Clock);
    const auto stops = framesOf(heard, Stop);
    std::printf("  play list on repeat for %d s: %zu notes, %zu clock ticks, %zu sounds heard\n", seconds, notes.size(),
                ticks.size(), onsets.size());
    if (notes.size() < 2 || stops.empty()) {
        std::printf("  too little was recorded to measure\n");
        return;
    }
    uint64_t noteToSound = 0;
    const size_t paired = std::min(notes.size(), onsets.size());
    for (size_t k = 0; k < paired; ++k)
        noteToSound = std::max(noteToSound, distance(notes[k], onsets[k]));
    // Step k lasts what its pattern's tempo gives: A's 16, then B's 16.
    const auto nominal = [](size_t k) { return k % (2 * Steps) < Steps ? Step120 : Step60; };
    uint64_t gapOff = 0;
    uint64_t gapOffSound = 0;
    size_t gapsOff = 0;
    for (size_t k = 1; k < notes.size(); ++k) {
        gapOff = std::max(gapOff, distance(notes[k] - notes[k - 1], nominal(k - 1)));
        gapsOff += notes[k] - notes[k - 1] != nominal(k - 1) ? 1 : 0;
        if (k < onsets.size())
            gapOffSound = std::max(gapOffSound, distance(onsets[k] - onsets[k - 1], nominal(k - 1)));
    }
    // The last step is cut short by Stop: its ticks up to Stop count.
    uint64_t tickOff = 0;
    size_t tickCountOff = 0;
    size_t t = 0;
    for (size_t k = 0; k < notes.size(); ++k) {
        const bool last = k + 1 == notes.size();
        const uint64_t next = last ? notes[k] + nominal(k) : notes[k + 1];
        const uint64_t end = last ? std::min(next, stops[0]) : next;
        size_t inStep = 0;
        for (; t < ticks.size() && ticks[t] < end; ++t, ++inStep) {
            const uint64_t expected = notes[k] + inStep * (next - notes[k]) / 6;
            tickOff = std::max(tickOff, distance(ticks[t], expected));
        }
        if (inStep != 6 && !last)
            ++tickCountOff;
    }
    std::printf("  note-on against its sound's onset on the audio port: largest %llu frames%s\n",
                static_cast<unsigned long long>(noteToSound),
                notes.size() == onsets.size() ? "" : " (the counts differ)");
    std::printf("  step gaps against the tempo: notes largest %llu frames, sounds largest %llu frames;"
                " gaps off: %zu of %zu\n",
                static_cast<unsigned long long>(gapOff), static_cast<unsigned long long>(gapOffSound), gapsOff,
                notes.size() - 1);
    std::printf("  clock ticks against their frames: largest %llu frames; steps without six ticks: %zu\n",
                static_cast<unsigned long long>(tickOff), tickCountOff);
    // A step the transport's thread decided after its frame had been mixed
    // (the thread kept from running longer than its look-ahead) sounds at
    // once, and its note with it.
    std::printf("  hits the mixer started late: %llu\n", static_cast<unsigned long long>(lateStarts));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_midioutbench ASSETS_DIR\n");
        return 2;
    }
    const std::filesystem::path assets = std::filesystem::absolute(argv[1]);
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "drumtide-midiout-bench";
    const char* secondsText = std::getenv("DRUMTIDE_BENCH_MIDI_SECONDS");
    const int seconds = secondsText ? std::max(5, std::atoi(secondsText)) : DefaultSeconds;

    QCoreApplication app(argc, argv);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    prepareClickFolder(home, assets, ClickFrames);
    std::filesystem::current_path(home);
    std::printf("MIDI out through JACK at 256 frames, against the default output (SDL's dummy driver)\n");

    Load system;
    withProgram(home, false, [&](dt::TSequence& s) { system = measureLoad(s); });
    std::printf("  default output: idle %5.2f %% of a core, a pattern at 120 ms %5.2f %%\n", system.idle,
                system.playing);

    dt::test::JackServer server;
    if (!server.running()) {
        std::printf("  no JACK server (%s): JACK figures left out\n", server.whyNot().c_str());
        return 0;
    }
    // A fresh start: the mixer is made at the server's rate.
    dt::SoundPlatform::useDevice();
    withProgram(home, true, [&](dt::TSequence& s) {
        const Load jack = measureLoad(s);
        std::printf("  JACK:           idle %5.2f %% of a core, a pattern at 120 ms with notes and clock %5.2f %%"
                    " (goal: at most 2 %%)\n",
                    jack.idle, jack.playing);

        dt::test::JackRecorder recorder("Drumtide:midi_out", "Drumtide:out_left");
        if (!recorder.connected()) {
            std::printf("  the recorder could not connect\n");
            return;
        }
        const uint64_t lateBefore = dt::SoundPlatform::mixer()->lateStarts();
        s.BitBtn12Click();
        runEventLoopFor(1000 * seconds);
        s.BitBtn4Click();
        runEventLoopFor(500);
        reportTiming(recorder.heard(), recorder.onsets(), seconds,
                     dt::SoundPlatform::mixer()->lateStarts() - lateBefore);
    });
    return 0;
}
