// The exports of the 614.4 s benchmark song through drumtide-render, each
// against the WAV render in the same run: FLAC, Ogg Vorbis and MP3 (where
// this machine's libsndfile writes it), the stems and the MIDI file; time
// and peak memory of each run.  The FLAC file must decode to the WAV
// file's samples.
#include "BenchSong.h"
#include "BenchTools.h"
#include "render/CompressedRender.h"
#include "sound/mixer/SoundPlatform.h"

#include <QCoreApplication>

#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// The process environment, handed on to the spawned renderer.
extern char** environ;

namespace {

// One renderer process: its exit code (-1 when it could not be spawned or waited on, or did not
// exit normally), wall seconds, user plus system CPU seconds and peak resident size as wait4
// reports it.
struct ChildRun {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKb = 0;
};

ChildRun runRenderer(const std::string& program, const std::vector<std::string>& arguments)
{
    // argv needs writable char pointers, so the program name and the arguments are copied and
    // their buffers pointed into; the copies live until the function returns.
    std::vector<std::string> copies = arguments;
    std::string name = program;
    std::vector<char*> argv{name.data()};
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = bench::Clock::now();
    pid_t pid = 0;
    // A failed spawn returns status -1 with zero times.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    // wait4 also fills in the child's resource use, which gives its CPU time and peak memory.
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(bench::Clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKb = usage.ru_maxrss;
    // Seconds and microseconds are summed separately; a microsecond sum above 1e6 still adds in
    // correctly after the division.
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

// The 16-bit samples of a WAV file's data part, or of a file libsndfile
// reads.
std::vector<short> samplesOf(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<short> samples;
    if (!file)
        return samples;
    // Reads blocks of 65,536 shorts until sf_read_short returns 0; a file that cannot be opened
    // gives an empty vector.
    std::vector<short> piece(1 << 16);
    for (sf_count_t got; (got = sf_read_short(file, piece.data(), static_cast<sf_count_t>(piece.size()))) > 0;)
        samples.insert(samples.end(), piece.begin(), piece.begin() + got);
    sf_close(file);
    return samples;
}

// A single file's size, or for a folder such as the stems output the sum of its entries' sizes.
long long bytesIn(const std::filesystem::path& path)
{
    if (std::filesystem::is_regular_file(path))
        return static_cast<long long>(std::filesystem::file_size(path));
    long long total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        total += static_cast<long long>(entry.file_size());
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_exportbench ASSETS_DIR\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    dt::SoundPlatform::useOffline({});
    const std::filesystem::path assets = std::filesystem::absolute(argv[1]);
    // The renderer is built beside the assets.
    const std::string renderer = (assets.parent_path() / "drumtide-render").string();
    // A fresh working folder holding the assets, made the current directory so that the bare
    // song.sng argument resolves inside it.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "drumtide-export-bench";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "temp");
    for (const char* file : {"power.dxg", "Blank.wav", "Panning.dat"})
        std::filesystem::copy_file(assets / file, home / file);
    std::filesystem::current_path(home);
    bench::writeBenchSong(home);
    auto inHome = [&](const std::string& name) { return (home / name).string(); };

    std::printf("  song: %.1f s of audio, through drumtide-render; each against the WAV render of this run\n",
                bench::SongSeconds);
    struct Export {
        const char* what;
        std::vector<std::string> arguments;
        std::string output;
        bool available;
    };
    // WAV is listed first because its run becomes the baseline that every later row is divided by.
    const Export exports[] = {
        {"WAV", {"song.sng", inHome("song.wav")}, "song.wav", true},
        {"FLAC", {"song.sng", inHome("song.flac")}, "song.flac", dt::renderFileTypeAvailable(dt::RenderFileType::Flac)},
        {"Ogg Vorbis",
         {"song.sng", inHome("song.ogg")},
         "song.ogg",
         dt::renderFileTypeAvailable(dt::RenderFileType::OggVorbis)},
        {"MP3", {"song.sng", inHome("song.mp3")}, "song.mp3", dt::renderFileTypeAvailable(dt::RenderFileType::Mp3)},
        {"stems", {"--stems", inHome("stems"), "song.sng"}, "stems", true},
        {"MIDI", {"song.sng", inHome("song.mid")}, "song.mid", true},
    };
    double wavSeconds = 0;
    long wavKb = 0;
    bool ok = true;
    for (const Export& e : exports) {
        // A format this machine's libsndfile cannot write is reported and skipped, and it does not
        // fail the run.
        if (!e.available) {
            std::printf("  %-10s  not written by this machine's libsndfile\n", e.what);
            continue;
        }
        // Every run gets --workdir home ahead of the row's own arguments.
        std::vector<std::string> arguments = {"--workdir", home.string()};
        arguments.insert(arguments.end(), e.arguments.begin(), e.arguments.end());
        const ChildRun run = runRenderer(renderer, arguments);
        // wavSeconds is still 0 only after the first run, the WAV export, so that run's time and
        // memory become the baseline.
        if (wavSeconds == 0) {
            wavSeconds = run.seconds;
            wavKb = run.peakKb;
        }
        // Any failed export makes the exit code 1, but the loop still runs and prints the
        // remaining formats.
        ok = ok && run.status == 0;
        std::printf("  %-10s %8.3f s (%5.2f x the WAV render, %7.3f s of CPU), peak memory %6.1f MB (WAV %6.1f MB), "
                    "%8.1f MB written%s\n",
                    e.what, run.seconds, run.seconds / wavSeconds, run.cpuSeconds, run.peakKb / 1024.0, wavKb / 1024.0,
                    bytesIn(home / e.output) / 1048576.0, run.status == 0 ? "" : "  (FAILED)");
        std::fflush(stdout);
    }
    if (dt::renderFileTypeAvailable(dt::RenderFileType::Flac)) {
        // FLAC is lossless, so the decoded samples must equal the WAV's exactly; a mismatch fails
        // the benchmark.
        const bool same = samplesOf(inHome("song.flac")) == samplesOf(inHome("song.wav"));
        std::printf("  the FLAC file decodes to the WAV file's samples: %s\n", same ? "yes" : "NO");
        ok = ok && same;
    }
    // Leaves the working folder before removing it.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(home);
    return ok ? 0 : 1;
}
