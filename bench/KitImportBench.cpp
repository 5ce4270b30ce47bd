// Importing a Hydrogen drum kit and saving it as a .dxg, against loading
// the saved .dxg (the baseline), each in a process of its own so that its
// peak resident memory is its own.  The kit is the largest of those
// installed by Debian's hydrogen-drumkits (scripts/install-deps.sh bench),
// or the folder given as the second argument.
#include "kits/KitFile.h"
#include "kits/KitImport.h"
#include "sound/WaveCollection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each reported figure comes from five child processes.
constexpr int kRuns = 5;
const char* const kKitFolder = "/usr/share/hydrogen/data/drumkits";

// Total bytes of all regular files below the folder; errors go into error instead of throwing.
uintmax_t folderBytes(const fs::path& folder)
{
    uintmax_t total = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file(error))
            total += entry.file_size(error);
    return total;
}

struct Run {
    double ms = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs this program again with the arguments; its wall time and peak RSS.
Run runChild(const std::vector<std::string>& arguments)
{
    const auto start = std::chrono::steady_clock::now();
    // The child re-executes this same program through /proc/self/exe with --import or --load, so
    // its peak resident size covers only that work; if execv fails, the child exits with 127. The
    // wall time includes the fork and exec.
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        static std::string self = "/proc/self/exe";
        argv.push_back(self.data());
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Run run;
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    // ok is true only when the child exited normally with status 0.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

Run medianOf(const std::vector<std::string>& arguments)
{
    std::vector<Run> runs;
    runs.reserve(kRuns);
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(runChild(arguments));
    // Sorted by time, the middle of five runs (index 2) is the median; its peak memory is then
    // raised to the largest of all runs, and ok stays true only if every run succeeded.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    Run median = runs[runs.size() / 2];
    for (const Run& run : runs) {
        median.peakKb = std::max(median.peakKb, run.peakKb);
        median.ok = median.ok && run.ok;
    }
    return median;
}

int childImport(const std::string& kit, const std::string& out)
{
    dt::TWaveCollection made;
    dt::loadAnyKitFile(kit, made);
    dt::saveKitFile(out, made);
    return 0;
}

int childLoad(const std::string& dxg)
{
    dt::TWaveCollection kit;
    dt::loadKitFile(dxg, kit);
    // Succeeds only when the kit holds items past the first, the same first item the report leaves
    // out with Count() - 1.
    return kit.Count() > 1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Child mode: the argument pattern selects import or load, and an exception becomes exit code
    // 1.
    try {
        if (argc == 4 && std::string(argv[1]) == "--import")
            return childImport(argv[2], argv[3]);
        if (argc == 3 && std::string(argv[1]) == "--load")
            return childLoad(argv[2]);
    } catch (const std::exception& failed) {
        std::fprintf(stderr, "%s\n", failed.what());
        return 1;
    }
    fs::path kit;
    // A second argument names the kit folder; otherwise the folder under kKitFolder with the most
    // bytes is picked.
    if (argc >= 3) {
        kit = argv[2];
    } else {
        std::error_code error;
        uintmax_t largest = 0;
        for (const auto& entry : fs::directory_iterator(kKitFolder, error)) {
            const uintmax_t bytes = folderBytes(entry.path());
            if (entry.is_directory(error) && bytes > largest) {
                largest = bytes;
                kit = entry.path();
            }
        }
    }
    // Finding no kit counts as success, with a skip message.
    if (kit.empty()) {
        std::printf("kit import: no Hydrogen kit in %s (scripts/install-deps.sh bench installs them); skipped\n",
                    kKitFolder);
        return 0;
    }
    // mkdtemp replaces the XXXXXX in place, so scratch then holds the new folder's name.
    char scratch[] = "/tmp/drumtide-kit-bench-XXXXXX";
    if (!::mkdtemp(scratch))
        return 1;
    const std::string saved = std::string(scratch) + "/imported.dxg";
    const Run import = medianOf({"--import", kit.string(), saved});
    // The load runs read the .dxg that the import runs saved, so the import must be measured
    // first.
    const Run load = medianOf({"--load", saved});
    std::error_code error;
    const uintmax_t dxgBytes = fs::file_size(saved, error);
    dt::TWaveCollection loaded;
    // Loaded once in this process, only to count the sounds for the report.
    if (import.ok)
        dt::loadKitFile(saved, loaded);
    std::printf("kit import: %s (%.1f MB on disk), %d sounds, saved .dxg %.1f MB\n", kit.string().c_str(),
                static_cast<double>(folderBytes(kit)) / 1e6, loaded.Count() - 1, static_cast<double>(dxgBytes) / 1e6);
    std::printf("  load the saved .dxg (baseline): %8.1f ms, peak resident %6.1f MB (median of %d processes)\n",
                load.ms, static_cast<double>(load.peakKb) / 1024.0, kRuns);
    std::printf("  import the kit and save it:     %8.1f ms, peak resident %6.1f MB\n", import.ms,
                static_cast<double>(import.peakKb) / 1024.0);
    std::printf("  ratio import / load:            time %.2f, memory %.2f\n", import.ms / load.ms,
                static_cast<double>(import.peakKb) / static_cast<double>(load.peakKb));
    fs::remove_all(scratch, error);
    // The scratch folder is removed whether or not the runs succeeded.
    return import.ok && load.ok ? 0 : 1;
}
