// Live playback through the real window logic: the transport, which counts
// the output's frames and queues each step a look-ahead before it, against
// the design it replaced (kept here only, as the baseline): a precision
// timer's tick on the GUI thread reads the step and plays its kit sounds
// stamped with the moment the tick was due.  Both in one run:
//   - gaps between consecutive hits as heard, against the gap the tempo
//     gives (largest deviation), 10 runs each, for a 16-step pattern on
//     repeat at 120 ms and for a play list of two patterns whose second plays
//     at another tempo (across the pattern and tempo change);
//   - CPU of the whole process while a pattern plays on repeat at 120 ms and
//     at 10 ms steps, against the idle process with its device open (the
//     median of PLAYBACK_BENCH_CPU_ROUNDS rounds, 5 by default);
//   - hits that came too late for their frame (the mixer's count);
//   - how long an edit can take to be heard: the transport's look-ahead,
//     against the mixer's latency that stamped calls waited.
// With BENCH_GAPS set, every gap measured is printed to standard error; with
// BENCH_THREADS, each thread's share of the CPU figures.
//
// What is heard is recorded from a private PulseAudio server's null sink
// (clocked like a sound card): the program plays into it through SDL's
// pulseaudio driver and parecord records the sink's monitor.  Without
// PulseAudio the figures that need a recording are left out.
#include "BenchTools.h"
#include "PulseServer.h"
#include "TimerTicks.h"
#include "app/Program.h"
#include "sequencer/PlaybackTransport.h"
#include "sequencer/Sequencer.h"
#include "sound/mixer/Mixer.h"
#include "sound/mixer/SoundPlatform.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace bench;
using dt::test::PulseServer;

constexpr int Steps = kPatternSteps;
constexpr double FramesPerMs = kFramesPerMs;

// PLAYBACK_BENCH_RUNS changes it (0: the CPU figures alone).
int runs()
{
    const char* runs = std::getenv("PLAYBACK_BENCH_RUNS");
    return runs && *runs ? std::atoi(runs) : 10;
}

// The largest deviation of a gap between consecutive onsets from the gap
// the tempo gives (nominalMs(k) for the gap after hit k), over the first
// `count` hits; negative when fewer were heard.
double largestDeviationMs(const std::vector<double>& onsets, size_t count,
                          const std::function<double(size_t)>& nominalMs)
{
    if (onsets.size() < count)
        return -1;
    double largest = 0;
    for (size_t k = 1; k < count; ++k) {
        const double gap = (onsets[k] - onsets[k - 1]) / FramesPerMs;
        if (std::getenv("BENCH_GAPS"))
            std::fprintf(stderr, "%.3f ", gap);
        largest = std::max(largest, std::fabs(gap - nominalMs(k - 1)));
    }
    if (std::getenv("BENCH_GAPS"))
        std::fprintf(stderr, "\n");
    return largest;
}

struct Run {
    double cpuPercent = 0;
    uint64_t late = 0;
    std::vector<double> onsets;
};

// Runs `body` (which starts playback and returns once it is over) while
// recording, and measures the process's CPU over it.
Run measure(PulseServer* pulse, const std::function<void()>& body)
{
    const auto file = std::filesystem::temp_directory_path() / "drumtide-playback-bench.raw";
    const bool recording = pulse && pulse->startRecording(file);
    const uint64_t lateBefore = dt::SoundPlatform::mixer()->lateStarts();
    const auto threadsBefore = threadCpu();
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    body();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    Run run;
    run.cpuPercent = 100.0 * (cpuSeconds() - cpu) / wall;
    if (std::getenv("BENCH_THREADS"))
        printThreadCpu(threadsBefore, threadCpu(), wall);
    run.late = dt::SoundPlatform::mixer()->lateStarts() - lateBefore;
    runEventLoopFor(400);
    if (recording)
        run.onsets = findOnsets(pulse->stopRecording(), 200);
    return run;
}

void runUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
}

// PLAYBACK_BENCH_CPU_ROUNDS changes it.
int cpuRounds()
{
    const char* rounds = std::getenv("PLAYBACK_BENCH_CPU_ROUNDS");
    return rounds && *rounds ? std::max(1, std::atoi(rounds)) : 5;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printDeviations(const char* label, const std::vector<double>& runs)
{
    std::printf("  %-22s", label);
    if (runs.empty()) {
        std::printf(" (no recording)\n");
        return;
    }
    int within = 0;
    for (double d : runs) {
        if (d < 0)
            std::printf("    --");
        else
            std::printf(" %5.3f", d);
        within += d >= 0 && d <= 0.05;
    }
    std::printf("   ms; %d of %zu runs within 0.05 ms\n", within, runs.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_patternplaybackbench ASSETS_DIR\n");
        return 2;
    }
    const std::filesystem::path assets = std::filesystem::absolute(argv[1]);
    const auto temp = std::filesystem::temp_directory_path();
    const std::filesystem::path home = temp / ("drumtide-playback-bench-" + std::to_string(getpid()));

    QCoreApplication app(argc, argv);
    std::printf("live playback through the window logic: the transport against timer ticks (baseline)\n");
    PulseServer pulse(temp / ("drumtide-bench-pulse-" + std::to_string(getpid())));
    const bool live = pulse.start();
    if (live) {
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        setenv("PULSE_SERVER", pulse.serverAddress().c_str(), 1);
    } else {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    PulseServer* recorder = live ? &pulse : nullptr;
    prepareClickFolder(home, assets);
    std::filesystem::current_path(home);

    {
        SilentDialogs dialogs;
        dt::Program program(dialogs, 1024, 768);
        program.CreateForms();
        dt::TSequence& s = *program.forms.Sequence;
        TimerTicks ticks(s);
        std::printf("  sound through SDL's \"%s\" driver%s\n", dt::SoundPlatform::driverName().c_str(),
                    live ? ", recorded from a PulseAudio null sink's monitor" : "");
        runEventLoopFor(1500);
        const auto threadsIdle = threadCpu();
        const double idle = loadPercent(3000);
        // The sink settles on its latency in the first seconds; the stream's
        // depth is the median of a few readings after that.
        std::optional<double> bufferMs;
        if (live) {
            std::vector<double> readings;
            for (int k = 0; k < 9; ++k) {
                if (const auto ms = pulse.streamLatencyMs())
                    readings.push_back(*ms);
                runEventLoopFor(100);
            }
            if (!readings.empty())
                bufferMs = median(readings);
        }
        if (std::getenv("BENCH_THREADS"))
            printThreadCpu(threadsIdle, threadCpu(), 3.0);
        std::printf("  idle process, device open, nothing playing: %5.2f %% of a core\n\n", idle);

        // The play list: A at tempo 60, then B at tempo 30, 16 steps each;
        // then A alone, on repeat.
        makeBenchPlayList(s);
        if (s.PatternOnce)
            s.ToolButton3Click(); // repeat pattern on

        const auto patternOnce = [&](bool transport, int tempo, int ms, PulseServer* listener) {
            s.Delay.SetValue(tempo);
            s.DelayChange();
            return measure(listener, [&] {
                if (transport)
                    s.BitBtn3Click();
                else
                    ticks.playPattern(Steps);
                runEventLoopFor(ms);
                if (transport)
                    s.BitBtn4Click();
                else
                    ticks.stop();
            });
        };
        const auto playListOnce = [&](bool transport) {
            s.SongList.setItemIndex(0);
            return measure(recorder, [&] {
                if (transport) {
                    s.BitBtn12Click();
                    runUntil([&] { return !s.DXTimer1.Enabled(); });
                } else {
                    ticks.playList();
                    runUntil([&] { return !ticks.playing(); });
                }
            });
        };

        const int count = runs();
        std::printf("largest gap deviation from the tempo's gap, %d runs each\n", count);
        for (const bool transport : {false, true}) {
            std::vector<double> pattern;
            std::vector<double> list;
            uint64_t late = 0;
            for (int r = 0; r < count; ++r) {
                const Run p = patternOnce(transport, 60, 2400, recorder);
                const Run l = playListOnce(transport);
                late += p.late + l.late;
                if (live) {
                    pattern.push_back(largestDeviationMs(p.onsets, Steps, [](size_t) { return 120.0; }));
                    list.push_back(
                        largestDeviationMs(l.onsets, 2 * Steps, [](size_t k) { return k < Steps ? 120.0 : 60.0; }));
                }
            }
            std::printf(" %s (late hits in all runs: %llu)\n", transport ? "transport" : "timer ticks (baseline)",
                        static_cast<unsigned long long>(late));
            printDeviations("pattern on repeat", pattern);
            printDeviations("play list, 120 -> 60", list);
        }

        // Each round measures the idle process and both designs back to
        // back, so that a load the machine takes on for a while shifts all
        // three; the medians of the rounds are printed.
        const int rounds = cpuRounds();
        std::printf("\nCPU while a pattern plays on repeat, the median of %d rounds of the idle process and both "
                    "designs, 4 s each\n",
                    rounds);
        for (const int tempo : {60, 5}) {
            std::vector<double> idles;
            std::vector<double> before;
            std::vector<double> after;
            for (int r = 0; r < rounds; ++r) {
                const double idleNow = measure(nullptr, [] { runEventLoopFor(4000); }).cpuPercent;
                idles.push_back(idleNow);
                before.push_back(patternOnce(false, tempo, 4000, nullptr).cpuPercent - idleNow);
                after.push_back(patternOnce(true, tempo, 4000, nullptr).cpuPercent - idleNow);
            }
            std::printf("  %3d ms steps: idle %5.2f %%; timer ticks (baseline) idle %+5.2f; transport idle %+5.2f\n",
                        2 * tempo, median(idles), median(before), median(after));
        }

        const double lookAheadMs = double(dt::PlaybackTransport::kLookAheadFrames) / FramesPerMs;
        const double latencyMs = double(dt::SoundPlatform::mixer()->latencyFrames()) / FramesPerMs;
        std::printf("\nclick to heard, at most: transport %.1f ms (its look-ahead); timer ticks (baseline) %.1f ms "
                    "(the mixer's latency); both plus the device's own buffer",
                    lookAheadMs, latencyMs);
        if (bufferMs)
            std::printf(" (%.1f ms held at the PulseAudio server)", *bufferMs);
        std::printf("\n");
    }
    pulse.stop();
    std::filesystem::current_path(temp);
    std::filesystem::remove_all(home);
    return 0;
}
