// Live playback through the real window logic, the precision timer's old
// wait against its new one, side by side in one run.
//
// The old wait (kept here only, as the baseline) slept Interval - 50 ms and
// then spun on the clock up to the due time; the new one sleeps until the
// due time.  For each: CPU of the whole process while a 16-step pattern with
// a hit on every step plays on repeat at tempo 60 (120 ms steps) and tempo 5
// (10 ms steps); the gaps between consecutive hits as heard, against their
// mean (max and RMS deviation), over the first 16 hits from the start of
// playback; hits that came too late for their frame (the mixer's count).
// Then the same across a play list's pattern change, and a long play-list
// run on repeat (PLAYLIST_SECONDS, 60 by default) for late hits.  With
// BENCH_GAPS set, every gap measured is printed to standard error.
//
// What is heard is recorded from a private PulseAudio server's null sink
// (clocked like a sound card): the program plays into it through SDL's
// pulseaudio driver and parecord records the sink's monitor.  Without
// PulseAudio the figures that need a recording are left out.
#include "BenchTools.h"
#include "PulseServer.h"
#include "SpinWait.h"
#include "app/Program.h"
#include "kits/KitFile.h"
#include "sequencer/Sequencer.h"
#include "sound/WaveCollection.h"
#include "sound/mixer/Mixer.h"
#include "sound/mixer/SoundPlatform.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using namespace bench;

constexpr int Steps = 16;
constexpr int ClickFrames = 40;
constexpr double FramesPerMs = 44.1;

struct Wait {
    const char* name;
    dt::TSuperTimer::DueWait wait;
};

void prepareFolder(const std::filesystem::path& home, const std::filesystem::path& assets)
{
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "temp");
    for (const char* file : {"Blank.wav", "Panning.dat"})
        std::filesystem::copy_file(assets / file, home / file);
    // A kit whose sixteen instruments are short clicks, so every onset is sharp.
    dt::TWaveCollection kit;
    kit.Add().SetWave(click(ClickFrames));
    for (int i = 1; i <= 16; ++i) {
        std::string name = i == 1 ? "Kick" : "Click" + std::to_string(i);
        name.resize(10, ' ');
        auto& item = kit.Add();
        item.SetName(name + "[ ]");
        item.SetWave(click(ClickFrames));
    }
    saveKitFile((home / "power.dxg").string(), kit);
}

// A pattern with a hit on every step in one channel.
void fillPattern(dt::TSequence& s, int channel, int instrument)
{
    s.BitBtn7Click();
    for (int row = 2; row < 2 + Steps; ++row)
        s.StringGrid1.setCell(channel, row, s.ComboBox1.item(instrument));
}

struct Gaps {
    size_t hits = 0;
    double maxMs = 0;
    double rmsMs = 0;
    double meanMs = 0;
    std::vector<double> deviationsMs;
};

// The gaps between onsets [from, from + count) against their mean.
Gaps gapsOf(const std::vector<double>& onsets, size_t from, size_t count)
{
    Gaps g;
    if (onsets.size() < from + 2)
        return g;
    const size_t end = std::min(onsets.size(), from + count);
    g.hits = end - from;
    std::vector<double> gaps;
    for (size_t k = from + 1; k < end; ++k)
        gaps.push_back((onsets[k] - onsets[k - 1]) / FramesPerMs);
    for (double gap : gaps)
        g.meanMs += gap / double(gaps.size());
    double sum = 0;
    for (double gap : gaps) {
        const double off = gap - g.meanMs;
        g.deviationsMs.push_back(off);
        g.maxMs = std::max(g.maxMs, std::fabs(off));
        sum += off * off;
    }
    g.rmsMs = std::sqrt(sum / double(gaps.size()));
    if (std::getenv("BENCH_GAPS")) {
        for (double gap : gaps)
            std::fprintf(stderr, "%.3f ", gap);
        std::fprintf(stderr, "\n");
    }
    return g;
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
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    body();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    Run run;
    run.cpuPercent = 100.0 * (cpuSeconds() - cpu) / wall;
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

void printGaps(const char* label, const Gaps& g, bool recorded)
{
    if (!recorded || g.hits < 2)
        std::printf("  %-34s   (no recording)\n", label);
    else
        std::printf("  %-34s %3zu hits, mean gap %8.3f ms, max dev %6.3f ms, rms dev %6.3f ms\n", label, g.hits,
                    g.meanMs, g.maxMs, g.rmsMs);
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
    const std::filesystem::path home = temp / "drumtide-playback-bench";
    const char* seconds = std::getenv("PLAYLIST_SECONDS");
    const int playListSeconds = seconds ? std::max(1, std::atoi(seconds)) : 60;

    QCoreApplication app(argc, argv);
    std::printf("live playback through the window logic, precision timer: old spin (baseline) vs sleep\n");
    PulseServer pulse(temp / "drumtide-bench-pulse");
    const bool live = pulse.start();
    if (live) {
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        setenv("PULSE_SERVER", pulse.serverAddress().c_str(), 1);
    } else {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    PulseServer* recorder = live ? &pulse : nullptr;
    prepareFolder(home, assets);
    std::filesystem::current_path(home);

    const Wait waits[] = {{"old spin", spinWait}, {"sleep", {}}};
    {
        SilentDialogs dialogs;
        dt::Program program(dialogs, 1024, 768);
        program.CreateForms();
        dt::TSequence& s = *program.forms.Sequence;
        std::printf("  sound through SDL's \"%s\" driver%s\n", dt::SoundPlatform::driverName().c_str(),
                    live ? ", recorded from a PulseAudio null sink's monitor" : "");
        runEventLoopFor(1500);
        std::printf("  idle process, nothing playing: %5.2f %% of a core\n\n", loadPercent(3000));

        // Two patterns of the play list, then the one played on repeat.
        fillPattern(s, 2, 2);
        s.Delay.SetValue(60);
        s.Edit2.setText("benchB");
        s.BitBtn6Click();
        fillPattern(s, 1, 1);
        s.Edit2.setText("benchA");
        s.BitBtn6Click();
        if (s.PatternOnce)
            s.ToolButton3Click(); // repeat pattern on

        std::printf("pattern on repeat, %d steps, a hit on every step, 4 s each\n", Steps);
        std::printf("                                    CPU while playing   first %d gaps from the start     late\n",
                    Steps - 1);
        std::printf("  tempo  step    wait              %% of a core         max dev     rms dev               hits\n");
        for (const int tempo : {60, 5}) {
            double baseline = 0;
            for (const Wait& w : waits) {
                s.DXTimer2.SetWaitForDue(w.wait);
                s.Delay.SetValue(tempo);
                s.DelayChange();
                const Run run = measure(recorder, [&] {
                    s.BitBtn3Click();
                    runEventLoopFor(4000);
                    s.BitBtn4Click();
                });
                const Gaps g = gapsOf(run.onsets, 0, Steps);
                char ratio[32] = "";
                if (w.wait)
                    baseline = run.cpuPercent;
                else if (baseline > 0)
                    std::snprintf(ratio, sizeof ratio, "(x%.3f)", run.cpuPercent / baseline);
                std::printf("  %5d %4d ms  %-10s  %8.2f %-9s", tempo, 2 * tempo, w.name, run.cpuPercent, ratio);
                if (g.hits >= 2)
                    std::printf("   %7.3f ms  %7.3f ms", g.maxMs, g.rmsMs);
                else
                    std::printf("   (no recording)      ");
                std::printf("   %6llu\n", static_cast<unsigned long long>(run.late));
            }
        }
        s.DXTimer2.SetWaitForDue({});

        std::printf("\nplay list of two 16-step patterns at tempo 60, played once: gaps across the change\n");
        for (const Wait& w : waits) {
            s.DXTimer1.SetWaitForDue(w.wait);
            s.SongList.setItemIndex(-1);
            const Run run = measure(recorder, [&] {
                s.BitBtn12Click();
                runUntil([&] { return !s.DXTimer1.Enabled(); });
            });
            const Gaps all = gapsOf(run.onsets, 0, 2 * Steps);
            const std::string label = std::string(w.name) + ", all gaps";
            printGaps(label.c_str(), all, live);
            if (all.deviationsMs.size() >= Steps)
                std::printf("  %-34s gap at the change %8.3f ms (dev %+6.3f ms); CPU %.2f %%, late hits %llu\n", w.name,
                            all.meanMs + all.deviationsMs[Steps - 1], all.deviationsMs[Steps - 1], run.cpuPercent,
                            static_cast<unsigned long long>(run.late));
            else
                std::printf("  %-34s CPU %.2f %%, late hits %llu\n", w.name, run.cpuPercent,
                            static_cast<unsigned long long>(run.late));
        }
        s.DXTimer1.SetWaitForDue({});

        std::printf("\nplay list on repeat for %d s (sleep): late hits and every gap\n", playListSeconds);
        s.ToolButton8Click(); // repeat song on
        s.SongList.setItemIndex(-1);
        const Run run = measure(recorder, [&] {
            s.BitBtn12Click();
            runEventLoopFor(playListSeconds * 1000);
            s.BitBtn4Click();
        });
        printGaps("sleep, every gap", gapsOf(run.onsets, 0, run.onsets.size()), live);
        std::printf("  CPU %.2f %% of a core, late hits %llu\n", run.cpuPercent,
                    static_cast<unsigned long long>(run.late));
    }
    pulse.stop();
    std::filesystem::current_path(temp);
    std::filesystem::remove_all(home);
    return 0;
}
