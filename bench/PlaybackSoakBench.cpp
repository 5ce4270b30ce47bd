// The worked-window soak: the real program, every window shown on a private
// Xvfb display, plays a play list on repeat ("benchA" at 120 ms steps, then
// "benchB" at 60 ms: a pattern change and a tempo change every cycle)
// through a PulseAudio null sink for ten minutes, while the benchmark works
// the window as a person would:
//   - drags the main window by its background with the mouse, every 5 s;
//   - loads a kit through "Drum Kit Library", every 11 s;
//   - opens a window (GridColor, the cell jump, the kit maker) every 7 s and
//     closes it 1.5 s later;
//   - blocks the GUI thread for 250 ms once a minute.
// The sink's monitor is recorded throughout.  Every hit heard is matched to
// its step (matchSteps):
//   - hits off their frame: not at the step's exact frame counted from the
//     first hit (and how many of them by more than 0.05 ms), steps with no
//     hit, the places where the heard steps jump, the mixer's count of
//     plays that came too late for their frame, and how often the program's
//     stream ran dry at the sink (PulseAudio's log: the device's buffer
//     emptied before SDL's thread refilled it);
//   - the largest deviation of a gap between consecutive hits from the gap
//     the steps give.
// The baseline is the same run for the design the transport replaced
// (TimerTicks.h), shorter by default.
//
// PLAYBACK_SOAK_SECONDS sets the transport's run (default 600),
// PLAYBACK_SOAK_BASELINE_SECONDS the baseline's (default 120), BENCH_DISPLAY
// the Xvfb display number (default: the first free one).  Without
// Xvfb or PulseAudio the benchmark says so and measures nothing.
#include "BenchTools.h"
#include "PulseServer.h"
#include "TimerTicks.h"
#include "XvfbDisplay.h"
#include "app/GridColor.h"
#include "app/Options.h"
#include "app/Program.h"
#include "kits/KitMaker.h"
#include "sequencer/Sequencer.h"
#include "sound/mixer/Mixer.h"
#include "sound/mixer/SoundPlatform.h"
#include "ui/GuardedApplication.h"
#include "ui/ProgramWindows.h"
#include "ui/SequenceView.h"

#include <QTest>
#include <QWindow>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using namespace bench;
using dt::test::PulseServer;

// One cycle of the play list, in frames from its first step: 16 steps of
// 120 ms (5292 frames), then 16 of 60 ms (2646 frames).
constexpr int64_t kSlowFrames = 5292;
constexpr int64_t kFastFrames = 2646;
constexpr int kCycleSteps = 2 * kPatternSteps;
constexpr int64_t kCycleFrames = kPatternSteps * (kSlowFrames + kFastFrames);
constexpr double kToleranceMs = 0.05;

int64_t stepFrame(int64_t step)
{
    const int64_t cycle = step / kCycleSteps;
    const int64_t within = step % kCycleSteps;
    const int64_t offset = within < kPatternSteps
        ? within * kSlowFrames
        : kPatternSteps * kSlowFrames + (within - kPatternSteps) * kFastFrames;
    return cycle * kCycleFrames + offset;
}

double envSeconds(const char* name, double fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atof(value) : fallback;
}

// What was heard, matched to the steps: each hit is the step nearest to
// where the steps since the last break put it.  A hit off that frame is a
// break: the hits after it are counted from it (so that one loss of audio
// on the way to the sink shows once, with its size, and not as every hit
// after it).  Hits off their frame counted from the first hit are counted
// too.
struct Heard {
    int64_t hits = 0;
    int64_t offFirst = 0;  // not at their step's frame counted from the first hit
    int64_t offBeyond = 0; // of those, off by more than kToleranceMs
    int64_t missed = 0;    // steps with no hit
    double largestGapDeviationMs = 0;
    int64_t gapsBeyond = 0;
    // Where the heard steps jump: seconds into the recording, and by how
    // much (ms; negative: the hit came early, audio was lost before it).
    struct Break {
        double atSeconds;
        double byMs;
        int64_t missedSteps;
    };
    std::vector<Break> breaks;
};

Heard matchSteps(const std::vector<int64_t>& onsets)
{
    Heard heard;
    heard.hits = static_cast<int64_t>(onsets.size());
    if (onsets.empty())
        return heard;
    int64_t anchorOnset = onsets[0];
    int64_t anchorStep = 0;
    int64_t previousStep = 0;
    for (size_t k = 1; k < onsets.size(); ++k) {
        const int64_t target = stepFrame(anchorStep) + onsets[k] - anchorOnset;
        int64_t step = previousStep + 1;
        while (std::llabs(stepFrame(step + 1) - target) < std::llabs(stepFrame(step) - target))
            ++step;
        const int64_t fromFirst = onsets[k] - onsets[0] - stepFrame(step);
        heard.offFirst += fromFirst != 0;
        heard.offBeyond += double(std::llabs(fromFirst)) / kFramesPerMs > kToleranceMs;
        heard.missed += step - previousStep - 1;
        const int64_t expected = stepFrame(step) - stepFrame(previousStep);
        const int64_t gap = onsets[k] - onsets[k - 1];
        const double deviation = double(std::llabs(gap - expected)) / kFramesPerMs;
        heard.largestGapDeviationMs = std::max(heard.largestGapDeviationMs, deviation);
        heard.gapsBeyond += deviation > kToleranceMs;
        if (target != stepFrame(step) || step != previousStep + 1) {
            heard.breaks.push_back({double(onsets[k]) / 44100.0, double(target - stepFrame(step)) / kFramesPerMs,
                                    step - previousStep - 1});
            anchorOnset = onsets[k];
            anchorStep = step;
        }
        previousStep = step;
    }
    return heard;
}

// Onsets in a raw recording (16-bit stereo), read a piece at a time: the
// first sounding frame after at least minQuiet silent ones.
std::vector<int64_t> onsetsInFile(const std::filesystem::path& file, int64_t minQuiet)
{
    std::vector<int64_t> onsets;
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> piece(2 * 65536);
    int64_t frame = 0;
    int64_t quiet = minQuiet;
    while (in) {
        in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(piece.size() * 2));
        const auto frames = static_cast<size_t>(in.gcount() / 4);
        for (size_t k = 0; k < frames; ++k, ++frame) {
            const bool sounding = piece[2 * k] != 0 || piece[2 * k + 1] != 0;
            if (sounding && quiet >= minQuiet)
                onsets.push_back(frame);
            quiet = sounding ? 0 : quiet + 1;
        }
    }
    return onsets;
}

// Works the windows while playback runs: each call of tick() does what is
// due at that many seconds into the run.
class WindowWork {
public:
    WindowWork(dt::TSequence& s, dt::ProgramWindows& windows, SilentDialogs& dialogs, std::filesystem::path home)
        : s_(s), windows_(windows), dialogs_(dialogs), home_(std::move(home))
    {
        grip_ = backgroundPoint();
    }

    struct Counts {
        int drags = 0;
        int moved = 0; // drags that moved the window
        int kitLoads = 0;
        int windowsOpened = 0;
        int blocks = 0;
    };
    const Counts& counts() const { return counts_; }

    void tick(double seconds)
    {
        if (due(seconds, 1, 5, nextDrag_))
            dragMainWindow();
        if (due(seconds, 3, 11, nextKit_))
            loadKit();
        if (due(seconds, 5, 7, nextOpen_)) {
            openWindow();
            closeAt_ = seconds + 1.5;
        }
        if (open_ && seconds >= closeAt_) {
            open_->Close();
            open_ = nullptr;
        }
        if (due(seconds, 30, 60, nextBlock_)) {
            // The GUI thread is held as a long handler would hold it.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            ++counts_.blocks;
        }
    }

private:
    // True once per period from `first` seconds on.
    static bool due(double seconds, double first, double period, int& next)
    {
        if (seconds < first + period * next)
            return false;
        ++next;
        return true;
    }

    // A point of the main window's background, where a press drags it.
    QPoint backgroundPoint() const
    {
        const QWidget& main = windows_.main();
        for (int y = 4; y < main.height(); y += 4)
            for (int x = 4; x < main.width(); x += 4)
                if (!main.childAt(x, y))
                    return {x, y};
        return {};
    }

    void dragMainWindow()
    {
        QWidget& main = windows_.main();
        QWindow* window = main.windowHandle();
        if (!window || grip_.isNull())
            return;
        const QPoint by = counts_.drags % 2 == 0 ? QPoint(60, 40) : QPoint(-60, -40);
        const QPoint start = main.mapToGlobal(grip_);
        const QPoint was = main.pos();
        QTest::mousePress(window, Qt::LeftButton, {}, grip_);
        for (int k = 1; k <= 6; ++k) {
            // The window follows the cursor: where the cursor is over it now.
            QTest::mouseMove(window, main.mapFromGlobal(start + by * k / 6));
            QCoreApplication::processEvents();
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, main.mapFromGlobal(start + by));
        QCoreApplication::processEvents();
        counts_.moved += main.pos() != was;
        ++counts_.drags;
    }

    void loadKit()
    {
        dialogs_.nextOpen = (home_ / (counts_.kitLoads % 2 == 0 ? "other.dxg" : "power.dxg")).string();
        s_.SoundLibrary1Click();
        ++counts_.kitLoads;
    }

    void openWindow()
    {
        if (open_)
            open_->Close();
        switch (counts_.windowsOpened % 3) {
        case 0:
            s_.PatternGridColor1Click();
            open_ = s_.forms.GridColor;
            break;
        case 1:
            s_.CellJump1Click();
            open_ = s_.forms.Form2;
            break;
        default:
            s_.forms.Makit->Show();
            open_ = s_.forms.Makit;
            break;
        }
        ++counts_.windowsOpened;
    }

    dt::TSequence& s_;
    dt::ProgramWindows& windows_;
    SilentDialogs& dialogs_;
    std::filesystem::path home_;
    QPoint grip_;
    Counts counts_;
    int nextDrag_ = 0;
    int nextKit_ = 0;
    int nextOpen_ = 0;
    int nextBlock_ = 0;
    dt::TForm* open_ = nullptr;
    double closeAt_ = 0;
};

struct SoakRun {
    Heard heard;
    uint64_t mixerLate = 0;
    size_t underruns = 0; // the program's stream ran dry at the sink
    double cpuPercent = 0;
    double seconds = 0;
    WindowWork::Counts work;
    bool recorded = false;
};

SoakRun soak(PulseServer& pulse, dt::TSequence& s, dt::ProgramWindows& windows, SilentDialogs& dialogs,
             const std::filesystem::path& home, double seconds, const std::function<void()>& play,
             const std::function<void()>& stop)
{
    SoakRun run;
    const auto file = home / "soak.raw";
    run.recorded = pulse.startRecording(file);
    WindowWork work(s, windows, dialogs, home);
    const uint64_t lateBefore = dt::SoundPlatform::mixer()->lateStarts();
    const size_t underrunsBefore = pulse.underruns();
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    play();
    QEventLoop loop;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed >= seconds) {
            loop.quit();
            return;
        }
        work.tick(elapsed);
    });
    pace.start(100);
    loop.exec();
    stop();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuPercent = 100.0 * (cpuSeconds() - cpu) / run.seconds;
    run.mixerLate = dt::SoundPlatform::mixer()->lateStarts() - lateBefore;
    run.underruns = pulse.underruns() - underrunsBefore;
    run.work = work.counts();
    runEventLoopFor(400);
    if (run.recorded && pulse.finishRecording()) {
        run.heard = matchSteps(onsetsInFile(file, 200));
        std::filesystem::remove(file);
    }
    return run;
}

void printRun(const char* label, const SoakRun& run)
{
    const Heard& h = run.heard;
    std::printf(
        " %s: %.0f s, %d drags (%d moved the window), %d kit loads, %d windows opened, %d GUI blocks of 250 ms\n",
        label, run.seconds, run.work.drags, run.work.moved, run.work.kitLoads, run.work.windowsOpened, run.work.blocks);
    if (!run.recorded) {
        std::printf("  (no recording)\n");
        return;
    }
    std::printf("  hits heard %lld, steps with no hit %lld; hits off their frame counted from the first hit %lld "
                "(by more than %.2f ms: %lld); mixer's late plays %llu; the output ran dry at the sink %zu times\n",
                static_cast<long long>(h.hits), static_cast<long long>(h.missed), static_cast<long long>(h.offFirst),
                kToleranceMs, static_cast<long long>(h.offBeyond), static_cast<unsigned long long>(run.mixerLate),
                run.underruns);
    std::printf("  largest gap deviation %.3f ms (gaps beyond %.2f ms: %lld); places where the heard steps jump: "
                "%zu; CPU %.2f %% of a core\n",
                h.largestGapDeviationMs, kToleranceMs, static_cast<long long>(h.gapsBeyond), h.breaks.size(),
                run.cpuPercent);
    for (size_t b = 0; b < h.breaks.size() && b < 10; ++b)
        std::printf("    at %7.2f s: %+.3f ms, %lld steps with no hit\n", h.breaks[b].atSeconds, h.breaks[b].byMs,
                    static_cast<long long>(h.breaks[b].missedSteps));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_playbacksoakbench ASSETS_DIR\n");
        return 2;
    }
    const double seconds = envSeconds("PLAYBACK_SOAK_SECONDS", 600);
    const double baselineSeconds = envSeconds("PLAYBACK_SOAK_BASELINE_SECONDS", 120);
    const std::filesystem::path assets = std::filesystem::absolute(argv[1]);
    const auto temp = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(getpid());
    const std::filesystem::path home = temp / ("drumtide-playback-soak-" + tag);

    std::printf("the worked-window soak: a play list on repeat (120 ms, then 60 ms steps) while the window is "
                "dragged, kits load, windows open and close and the GUI thread is blocked; the transport %.0f s "
                "against timer ticks (baseline) %.0f s\n",
                seconds, baselineSeconds);
    std::fflush(stdout);
    XvfbDisplay xvfb;
    const char* asked = std::getenv("BENCH_DISPLAY");
    const std::string display = xvfb.start(asked ? asked : "");
    if (display.empty()) {
        std::printf("  Xvfb is not available: nothing measured\n");
        return 0;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    PulseServer pulse(temp / ("drumtide-soak-pulse-" + tag));
    if (!pulse.start(true)) {
        std::printf("  nothing measured without PulseAudio\n");
        return 0;
    }
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    setenv("PULSE_SERVER", pulse.serverAddress().c_str(), 1);
    prepareClickFolder(home, assets);
    // The kit loaded in turn with power.dxg: the same clicks, another file.
    std::filesystem::copy_file(home / "power.dxg", home / "other.dxg");
    std::filesystem::current_path(home);

    dt::GuardedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    {
        SilentDialogs dialogs;
        dt::GuardedApplication::setDialogs(&dialogs);
        dt::Program program(dialogs, 1280, 1024);
        program.CreateForms();
        dt::TSequence& s = *program.forms.Sequence;
        dt::ProgramWindows windows(program.forms);
        bool shown = false;
        windows.whenShown([&] { shown = true; });
        while (!shown)
            runEventLoopFor(20);
        runEventLoopFor(1000);
        std::printf("  sound through SDL's \"%s\" driver, recorded from a PulseAudio null sink's monitor; display %s\n",
                    dt::SoundPlatform::driverName().c_str(), display.c_str());

        makeBenchPlayList(s);
        if (s.SongOnce)
            s.ToolButton8Click(); // repeat song on
        TimerTicks ticks(s);
        const SoakRun baseline = soak(
            pulse, s, windows, dialogs, home, baselineSeconds, [&] { ticks.playList(true); }, [&] { ticks.stop(); });
        printRun("timer ticks (baseline)", baseline);
        std::fflush(stdout);
        const SoakRun transport = soak(
            pulse, s, windows, dialogs, home, seconds,
            [&] {
                s.SongList.setItemIndex(0);
                s.BitBtn12Click();
            },
            [&] { s.BitBtn4Click(); });
        printRun("transport", transport);
        dt::GuardedApplication::setDialogs(nullptr);
    }
    pulse.stop();
    std::filesystem::current_path(temp);
    std::filesystem::remove_all(home);
    return 0;
}
