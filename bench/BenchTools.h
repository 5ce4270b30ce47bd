#pragma once

// Measuring tools shared by the benchmarks that record what is heard.
#include "common/UserDialogs.h"
#include "sound/Wave.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <time.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time of each thread of this process so far, by thread id, with the
// thread's name: where a process's CPU goes.
struct ThreadCpu {
    std::string name;
    double seconds = 0;
    long wakes = 0; // voluntary context switches: sleeps ended by a wake
};
inline std::map<long, ThreadCpu> threadCpu()
{
    std::map<long, ThreadCpu> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return threads;
    while (const dirent* entry = readdir(tasks)) {
        const long tid = std::strtol(entry->d_name, nullptr, 10);
        if (tid <= 0)
            continue;
        // The kernel's clock of one thread: its id, inverted and shifted,
        // with the per-thread scheduler clock's bits.
        const auto clock = static_cast<clockid_t>((~static_cast<unsigned long>(tid) << 3) | 6);
        timespec t{};
        if (clock_gettime(clock, &t) != 0)
            continue;
        ThreadCpu& thread = threads[tid];
        std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm") >> thread.name;
        thread.seconds = double(t.tv_sec) + double(t.tv_nsec) / 1e9;
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                thread.wakes = std::strtol(line.c_str() + 24, nullptr, 10);
    }
    closedir(tasks);
    return threads;
}

// Prints each thread's share of a core between two readings over `wall`
// seconds, those above 0.01 %.
inline void printThreadCpu(const std::map<long, ThreadCpu>& before, const std::map<long, ThreadCpu>& after, double wall)
{
    for (const auto& [tid, thread] : after) {
        const auto was = before.find(tid);
        const double used = thread.seconds - (was == before.end() ? 0.0 : was->second.seconds);
        const long wakes = thread.wakes - (was == before.end() ? 0 : was->second.wakes);
        if (100.0 * used / wall >= 0.01)
            std::printf("      %-16s %5.2f %%, %6.1f wakes a second\n", thread.name.c_str(), 100.0 * used / wall,
                        double(wakes) / wall);
    }
}

inline void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Percent of one core used by the whole process while the event loop runs
// for ms milliseconds.
inline double loadPercent(int ms)
{
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    runEventLoopFor(ms);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return 100.0 * (cpuSeconds() - cpu) / wall;
}

struct Deviation {
    double maxMs = 0;
    double rmsMs = 0;
    double framesPerSecond = 0;
};

// Fits frames = a + b * ms by least squares and gives the residuals in ms.
// The fit takes out a constant latency and the difference between the
// output's frame clock and the steady clock; what is left is how unevenly
// the frames follow the times.
inline Deviation deviation(const std::vector<double>& ms, const std::vector<double>& frames)
{
    const double n = double(ms.size());
    double mx = 0;
    double my = 0;
    for (size_t k = 0; k < ms.size(); ++k) {
        mx += ms[k] / n;
        my += frames[k] / n;
    }
    double sxy = 0;
    double sxx = 0;
    for (size_t k = 0; k < ms.size(); ++k) {
        sxy += (ms[k] - mx) * (frames[k] - my);
        sxx += (ms[k] - mx) * (ms[k] - mx);
    }
    const double b = sxy / sxx;
    const double a = my - b * mx;
    Deviation result;
    result.framesPerSecond = b * 1000.0;
    double sum = 0;
    for (size_t k = 0; k < ms.size(); ++k) {
        const double off = (frames[k] - a - b * ms[k]) / b;
        result.maxMs = std::max(result.maxMs, std::fabs(off));
        sum += off * off;
    }
    result.rmsMs = std::sqrt(sum / n);
    return result;
}

// A click of `frames` frames decaying from 20000.
inline dt::TWave click(int frames = 441)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        const auto value = static_cast<int16_t>(std::max(1.0, 20000.0 * std::exp(-i * 441.0 / (60.0 * frames))));
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }
    dt::TWave wave;
    wave.SetPCM(44100, 16, 1, bytes);
    return wave;
}

// Onsets: the first sounding frame after at least minQuiet silent ones.
inline std::vector<double> findOnsets(const std::vector<int16_t>& stereo, size_t minQuiet)
{
    std::vector<double> onsets;
    size_t quiet = minQuiet;
    for (size_t frame = 0; 2 * frame + 1 < stereo.size(); ++frame) {
        const bool sounding = stereo[2 * frame] != 0 || stereo[2 * frame + 1] != 0;
        if (sounding && quiet >= minQuiet)
            onsets.push_back(double(frame));
        quiet = sounding ? 0 : quiet + 1;
    }
    return onsets;
}

// Dialogs for benchmarks: errors go to standard error, questions get OK,
// the open dialog answers with nextOpen.
class SilentDialogs : public dt::UserDialogs {
public:
    std::optional<std::string> nextOpen;
    Answer message(const std::string&, const std::string&, Buttons) override { return Answer::Ok; }
    void showError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
    std::optional<std::string> openFile(const FileRequest&) override { return nextOpen; }
    std::optional<std::string> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<int> chooseColor(int) override { return std::nullopt; }
};

} // namespace bench
