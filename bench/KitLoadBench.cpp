// Kit load time: loading a kit file into a named sound list, against
// reading the same file's bytes (the baseline).
#include "common/Files.h"
#include "kits/KitFile.h"
#include "sound/WaveCollection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Runs work the given number of times and returns the middle of the sorted times in microseconds;
// with an even count such as 50 it takes the upper middle, index 25.
template <typename Work> double medianMicroseconds(int runs, Work&& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_kit_load KIT.dxg\n");
        return 2;
    }
    const std::string path = argv[1];
    const int runs = 50;
    size_t bytes = 0;
    // Both measurements time 50 runs on the same file; the baseline only reads the file's bytes.
    const double read = medianMicroseconds(runs, [&] { bytes = dt::readFileBytes(path).size(); });
    int items = 0;
    const double load = medianMicroseconds(runs, [&] {
        // A fresh collection on each run, so every load starts from an empty list.
        dt::TWaveCollection kit;
        loadKitFile(path, kit);
        items = kit.Count();
    });
    std::printf("kit load: %s, %zu bytes, %d items\n", path.c_str(), bytes, items);
    std::printf("  read file bytes (baseline): %8.1f us (median of %d)\n", read, runs);
    std::printf("  load kit:                   %8.1f us (median of %d)\n", load, runs);
    std::printf("  ratio load / read:          %8.2f\n", load / read);
    return 0;
}
