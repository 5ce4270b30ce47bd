// Hit timing and timer load.
//
// Timing: 64 hits of a click, 120 ms apart, played by a precision timer
// through the sound layer, recorded by SDL's "disk" driver (which runs in
// real time at 1024 frames per period).  The onsets found in the recording
// are compared with an ideal 120 ms grid; the baseline is the same onsets
// moved to the next device period, as a mixer that starts sounds only at
// period boundaries would play them.
//
// Load: process CPU time (user + system) over wall time while a 120 ms timer
// ticks with nothing to do, against the same process idle without a timer,
// and against the timer's old wait (sleep, then spin for the last 50 ms).
#include "BenchTools.h"
#include "SpinWait.h"
#include "common/Forms.h"
#include "common/Window.h"
#include "controls/SuperTimer.h"
#include "sound/DXSound.h"
#include "sound/WaveCollection.h"
#include "sound/mixer/Mixer.h"
#include "sound/mixer/SdlAudioOutput.h"
#include "sound/mixer/SoundPlatform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace bench;

constexpr int Hits = 64;
constexpr int IntervalMs = 120;
constexpr double Rate = 44100.0;
constexpr double GridFrames = IntervalMs * Rate / 1000.0;
constexpr int PeriodFrames = dt::SdlAudioOutput::kPeriodFrames;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    dt::Forms forms;
    dt::TForm window(forms, "Bench", 100, 100, false);

    std::printf("timer load, 4 s each\n");
    const double idle = loadPercent(4000);
    auto ticking = [](dt::TSuperTimer::DueWait wait) {
        dt::TSuperTimer timer;
        timer.SetWaitForDue(std::move(wait));
        timer.SetInterval(IntervalMs);
        timer.OnTimer = [] {};
        timer.SetEnabled(true);
        const double load = loadPercent(4000);
        timer.SetEnabled(false);
        return load;
    };
    const double spinning = ticking(spinWait);
    const double sleeping = ticking({});
    std::printf("  idle process, no timer (baseline): %6.2f %% of a core\n", idle);
    std::printf("  120 ms timer, old spin (baseline): %6.2f %% of a core\n", spinning);
    std::printf("  120 ms timer ticking:              %6.2f %% of a core\n", sleeping);
    std::printf("  added by the timer:                %6.2f %% of a core (old spin: %.2f)\n", sleeping - idle,
                spinning - idle);

    char recording[] = "/tmp/drumtide-timing-XXXXXX";
    const int fd = mkstemp(recording);
    if (fd < 0) {
        std::fprintf(stderr, "cannot make a temporary file\n");
        return 1;
    }
    close(fd);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording, 1);
    dt::SoundPlatform::useDevice();

    std::vector<double> tickMs;
    {
        dt::TDXSound device(&window);
        dt::TDXWaveList list;
        list.SetDXSound(&device);
        auto& item = list.Items().Add();
        item.SetName("Click");
        item.SetWave(click());
        device.Initialize();
        const std::string driver = dt::SoundPlatform::driverName();
        if (driver != "disk") {
            std::fprintf(stderr, "the disk driver is not available (got \"%s\")\n", driver.c_str());
            return 1;
        }
        // Let the output settle before the first hit.
        runEventLoopFor(500);

        QEventLoop loop;
        dt::TSuperTimer timer;
        timer.SetInterval(IntervalMs);
        timer.OnTimer = [&] {
            // As the program's ticks do: the hit is stamped with the moment
            // the tick was due.
            tickMs.push_back(std::chrono::duration<double, std::milli>(timer.TickTime().time_since_epoch()).count());
            const dt::StampScope stamp(timer.TickTime());
            list.Items().Find("Click").Play(false);
            if (int(tickMs.size()) == Hits) {
                timer.SetEnabled(false);
                QTimer::singleShot(500, &loop, &QEventLoop::quit);
            }
        };
        timer.SetEnabled(true);
        loop.exec();
    }
    dt::SoundPlatform::useDevice();

    std::ifstream in(recording, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(recording);
    std::vector<int16_t> stereo(raw.size() / 2);
    std::memcpy(stereo.data(), raw.data(), stereo.size() * 2);

    const std::vector<double> onsets = findOnsets(stereo, 2000);
    std::printf("\nhit timing: %d hits %d ms apart, recorded by SDL's disk driver (%zu frames)\n", Hits, IntervalMs,
                stereo.size() / 2);
    if (int(onsets.size()) != Hits) {
        std::printf("  found %zu onsets instead of %d\n", onsets.size(), Hits);
        return 1;
    }
    std::vector<double> snapped;
    for (double onset : onsets)
        snapped.push_back(std::ceil(onset / PeriodFrames) * PeriodFrames);
    std::vector<double> grid;
    std::vector<double> ticks;
    std::vector<double> tickFrames;
    for (int k = 0; k < Hits; ++k) {
        grid.push_back(double(k) * IntervalMs);
        ticks.push_back(tickMs[size_t(k)] - tickMs.front());
        tickFrames.push_back(ticks.back() * Rate / 1000.0);
    }

    const Deviation stampedGrid = deviation(grid, onsets);
    const Deviation snappedGrid = deviation(grid, snapped);
    const Deviation stampedTicks = deviation(ticks, onsets);
    const Deviation snappedTicks = deviation(ticks, snapped);
    const Deviation timerGrid = deviation(grid, tickFrames);
    std::printf("  output clock: %.0f frames per second of the steady clock\n", stampedTicks.framesPerSecond);
    std::printf("                                         vs 120 ms grid    vs timer ticks\n");
    std::printf("                                         max ms  rms ms    max ms  rms ms\n");
    std::printf("  starts snapped to 1024-frame periods   %6.2f  %6.2f    %6.2f  %6.2f   (baseline)\n",
                snappedGrid.maxMs, snappedGrid.rmsMs, snappedTicks.maxMs, snappedTicks.rmsMs);
    std::printf("  stamped starts (sound layer)           %6.2f  %6.2f    %6.2f  %6.2f\n", stampedGrid.maxMs,
                stampedGrid.rmsMs, stampedTicks.maxMs, stampedTicks.rmsMs);
    std::printf("  timer ticks themselves                 %6.2f  %6.2f\n", timerGrid.maxMs, timerGrid.rmsMs);
    std::printf("  rms ratio stamped / snapped:           %6.2f            %6.2f\n",
                stampedGrid.rmsMs / snappedGrid.rmsMs, stampedTicks.rmsMs / snappedTicks.rmsMs);
    return 0;
}
