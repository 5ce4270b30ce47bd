// Rendering a song to one WAV file: 20 patterns of 64 steps looped four
// times at tempo 60 (614.4 s of audio), all six channels busy with twelve
// kit sounds and four sample slots (one pitched off its own rate, one mono
// at 22,050 Hz, one 8-bit).  The window-by-window mix against the baseline
// of mixing sound by sound through the WAV class, each hit reloading its
// file; the two files must be the same bytes.  Then the command-line
// renderer's peak memory for this song and for one four times as long.
#include "BenchTools.h"
#include "app/Program.h"
#include "common/Files.h"
#include "render/RenderWindow.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/Wave.h"
#include "sound/mixer/SoundPlatform.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// posix_spawn is handed this process's environment, so the renderer runs with the same variables
// as the benchmark.
extern char** environ;

namespace {

constexpr int Patterns = 20;
constexpr int Steps = 64;
constexpr int Loops = 4;
constexpr int Tempo = 60;
// Each step counts as twice the tempo value in milliseconds: 20 × 64 × 4 × 120 ms = 614.4 s.
constexpr double SongSeconds = Patterns * Steps * Loops * Tempo * 2 * 0.001;

// Each save request gets whatever path nextSave holds, so setting it just before a save or render
// call picks the file that call writes.
class RenderDialogs : public bench::SilentDialogs {
public:
    std::optional<std::string> nextSave;
    std::optional<std::string> saveFile(const FileRequest&) override { return nextSave; }
};

// Pads or cuts the name to ten characters, then adds the level in brackets: "Kick" with '4' gives
// "Kick      [4]", and "Short Kick" already fills all ten.
std::string kitCell(const std::string& bare, char level)
{
    std::string name = bare;
    name.resize(10, ' ');
    return name + "[" + level + "]";
}

// A decaying tone with some grit, `seconds` long.
std::vector<double> tone(double seconds, double rate, double pitch, uint32_t seed)
{
    // The length is seconds × rate samples, rounded down: 1.2 s at 22,050 Hz gives 26,460.
    std::vector<double> values(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < values.size(); ++i) {
        // A linear congruential step. Its top 16 bits, scaled, give grit in [-0.5, 0.5), so every
        // value stays below 0.9 in magnitude.
        seed = seed * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / rate;
        const double grit = static_cast<double>(seed >> 16) / 65536.0 - 0.5;
        values[i] = std::exp(-3 * t) * (0.8 * std::sin(2 * std::numbers::pi * pitch * t) + 0.2 * grit);
    }
    return values;
}

dt::TWave wave16(const std::vector<double>& values, uint32_t rate, uint16_t channels)
{
    std::vector<uint8_t> bytes;
    for (double v : values)
        for (uint16_t c = 0; c < channels; ++c) {
            // Channel 0 is scaled by 24000 and the others by 21000, so the two stereo channels
            // differ. At most 0.9 × 24000 = 21600 keeps within int16. The bytes are stored low
            // byte first.
            const auto sample = static_cast<int16_t>(std::lround(v * (c ? 21000 : 24000)));
            bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
            bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
        }
    dt::TWave wave;
    wave.SetPCM(rate, 16, channels, bytes);
    return wave;
}

dt::TWave wave8(const std::vector<double>& values, uint32_t rate)
{
    std::vector<uint8_t> bytes;
    for (double v : values)
        bytes.push_back(static_cast<uint8_t>(std::lround(128 + v * 110)));
    dt::TWave wave;
    wave.SetPCM(rate, 8, 1, bytes);
    return wave;
}

// Pattern p: kicks, snares and claps, hats on every step, toms, cymbals,
// and a sample slot on every other step, at changing levels.
std::vector<std::string> patternLines(int p)
{
    // Shifting the step by p makes each of the 20 patterns a rotation of the same groove. The
    // level cycles through the five characters of the string by step and channel.
    auto cellAt = [p](int step, int channel) -> std::string {
        const int s = (step + p) % Steps;
        const char level = " 2468"[(s + channel) % 5];
        switch (channel) {
        case 1:
            return s % 4 == 0 ? kitCell("Kick", level) : s % 4 == 2 ? kitCell("Short Kick", level) : "";
        case 2:
            return s % 8 == 4 ? kitCell("Snare", level) : s % 8 == 6 ? kitCell("Clap", level) : "";
        case 3:
            return s % 8 == 7 ? kitCell("OpenHiat", level) : kitCell("ClsHiat", level);
        case 4:
            return s % 3 == 0 ? kitCell(s % 2 ? "Lo Tom" : "Mid Tom", level)
                : s % 5 == 1  ? kitCell("Hi Tom", level)
                              : "";
        case 5:
            return s % 16 == 0 ? kitCell("Cymbol1", level)
                : s % 4 == 2   ? kitCell("Ride", level)
                : s % 6 == 3   ? kitCell("Cowbell", level)
                               : "";
        default:
            // Channel 6 names one of Sample1..Sample4 on even steps, rotating with the step and
            // the pattern.
            return s % 2 == 0 ? "Sample" + std::to_string(1 + (s / 2 + p) % 4) : "";
        }
    };
    const std::string name = "bench" + std::to_string(p);
    // Header lines: the name, the length and the time, then blank lines and one line per channel.
    // After them, each step has a "step:counter" line and six cell lines.
    std::vector<std::string> lines = {name, "Length:", std::to_string(Steps), "Time:", "4", "", "", ""};
    for (int c = 1; c <= 6; ++c)
        lines.push_back("Channel:" + std::to_string(c));
    for (int step = 1; step <= Steps; ++step) {
        lines.push_back(std::to_string(step) + ":" + std::to_string((step - 1) % 4));
        for (int c = 1; c <= 6; ++c)
            lines.push_back(cellAt(step - 1, c));
    }
    for (int c = 0; c < 7; ++c)
        lines.push_back("");
    lines.push_back(std::to_string(Tempo));
    lines.push_back(std::to_string(Loops));
    // All 32 slot entries point at Blank.wav at 44100.
    for (int slot = 1; slot <= 32; ++slot) {
        lines.push_back("Blank.wav");
        lines.push_back("44100");
    }
    return lines;
}

// Compares 1 MiB at a time; a shorter read on one side or any differing byte fails. The loop ends
// true only when both streams have run out together, so two empty files count as the same.
bool sameFiles(const std::string& a, const std::string& b)
{
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    std::vector<char> ba(1 << 20);
    std::vector<char> bb(1 << 20);
    while (fa && fb) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
            return false;
    }
    return !fa && !fb;
}

struct ChildRun {
    int status = -1;
    double seconds = 0;
    long peakKb = 0;
};

// Runs the command-line renderer and waits for it. A failed spawn, a failed wait or an abnormal
// exit leaves status at -1. On Linux, wait4's ru_maxrss gives the child's peak resident memory in
// kilobytes.
ChildRun runRenderer(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::string program = DRUMTIDE_RENDER_CLI;
    argv.push_back(program.data());
    // posix_spawn takes non-const char*, so the arguments are copied. The copies must outlive the
    // spawn call.
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun run;
    const auto start = bench::Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    // The time includes starting the process as well as rendering.
    run.seconds = std::chrono::duration<double>(bench::Clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKb = usage.ru_maxrss;
    return run;
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = bench::Clock::now();
    work();
    return std::chrono::duration<double>(bench::Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_renderbench ASSETS_DIR\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    // Nothing is heard: the devices open on a mixer that no device pulls.
    dt::SoundPlatform::useOffline({});
    const std::filesystem::path assets = std::filesystem::absolute(argv[1]);
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "drumtide-render-bench";
    // Clears any earlier run first, since copy_file with default options fails when the
    // destination already exists.
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "temp");
    for (const char* file : {"power.dxg", "Blank.wav", "Panning.dat"})
        std::filesystem::copy_file(assets / file, home / file);
    // Relative file names used by the program now refer to the bench folder.
    std::filesystem::current_path(home);
    auto inHome = [&](const std::string& name) { return (home / name).string(); };

    // One slot file each: stereo 44.1 kHz, mono 22,050 Hz, 8-bit, and a plain one.
    wave16(tone(1.6, 44100, 220, 1), 44100, 2).SaveToFile(inHome("pitched.wav"));
    wave16(tone(1.2, 22050, 330, 2), 22050, 1).SaveToFile(inHome("mono22.wav"));
    wave8(tone(0.9, 44100, 440, 3), 44100).SaveToFile(inHome("eightbit.wav"));
    wave16(tone(0.7, 44100, 110, 4), 44100, 2).SaveToFile(inHome("plain.wav"));
    for (int p = 0; p < Patterns; ++p)
        dt::writeLinesAtomic(inHome("bench" + std::to_string(p) + ".pat"), patternLines(p));

    RenderDialogs dialogs;
    dt::Program program(dialogs, 1024, 768);
    program.CreateForms();
    dt::TSequence& s = *program.forms.Sequence;
    dt::TForm1& render = *program.forms.Form1;
    dt::SlotBank& bank = *program.forms.slotBank;
    const char* files[] = {"pitched.wav", "mono22.wav", "eightbit.wav", "plain.wav"};
    for (int i = 0; i < 4; ++i)
        bank.stream(i + 1).SetFileName(inHome(files[i]));
    // Slot 1 plays at 37,000 Hz, off its file's 44,100 Hz rate. Slots 2 and 3 are panned to
    // opposite sides.
    bank.setFrequency(1, 37000);
    bank.setPan(2, -2500);
    bank.setPan(3, 3000);

    std::vector<std::string> song;
    for (int p = 0; p < Patterns; ++p)
        song.push_back("bench" + std::to_string(p));
    std::vector<std::string> longSong;
    for (int i = 0; i < 4; ++i)
        longSong.insert(longSong.end(), song.begin(), song.end());
    // The long song is saved first, so the list is left holding the 20-pattern song for the
    // renders below.
    for (const auto& [list, file] : {std::pair{longSong, "long.sng"}, std::pair{song, "song.sng"}}) {
        s.SongList.assignItems(list);
        dialogs.nextSave = inHome(file);
        s.BitBtn9Click();
    }

    std::printf("  song: %d patterns of %d steps x %d loops at tempo %d, %.1f s of audio\n", Patterns, Steps, Loops,
                Tempo, SongSeconds);
    const std::string windowedFile = inHome("windowed.wav");
    const std::string literalFile = inHome("sound-by-sound.wav");
    auto renderWith = [&](dt::TForm1::MixMethod method, const std::string& file) {
        render.Method = method;
        s.SongList.setItemIndex(-1);
        dialogs.nextSave = file;
        // Returns the wall-clock seconds the render call took, with the output going to the file
        // set in nextSave.
        return secondsOf([&] { s.RendorClick(); });
    };
    const double windowed = renderWith(dt::TForm1::MixMethod::Windowed, windowedFile);
    std::printf("  window by window (the program's mix)   %8.3f s   %7.1f x real time\n", windowed,
                SongSeconds / windowed);
    std::fflush(stdout);
    // The same song rendered sound by sound. The speed-up below is its time divided by the
    // windowed time.
    const double literal = renderWith(dt::TForm1::MixMethod::SoundBySound, literalFile);
    std::printf("  sound by sound, every hit reloaded      %8.3f s   %7.1f x real time\n", literal,
                SongSeconds / literal);
    std::printf("  speed-up of the window-by-window mix    %8.1f x\n", literal / windowed);
    // Both methods must write identical bytes. A mismatch also makes the benchmark exit with 1.
    const bool same = sameFiles(windowedFile, literalFile);
    std::printf("  the two files are byte for byte the same: %s (%lld bytes)\n", same ? "yes" : "NO",
                static_cast<long long>(std::filesystem::file_size(windowedFile)));

    // The long song has four times the audio, so the two runs compare how peak memory grows with
    // song length.
    for (const auto& [file, seconds] : {std::pair{"song.sng", SongSeconds}, std::pair{"long.sng", 4 * SongSeconds}}) {
        const ChildRun run = runRenderer({"--workdir", home.string(), file, inHome("cli.wav")});
        std::printf("  drumtide-render %-8s (%6.1f s of audio): %7.3f s, %6.1f x real time, peak memory %6.1f MB%s\n",
                    file, seconds, run.seconds, seconds / run.seconds, run.peakKb / 1024.0,
                    run.status == 0 ? "" : "  (FAILED)");
        // Only the short song matches the windowed render's length, so only its output is compared
        // byte for byte.
        if (std::string(file) == "song.sng")
            std::printf("  drumtide-render wrote the program's bytes: %s\n",
                        sameFiles(inHome("cli.wav"), windowedFile) ? "yes" : "NO");
    }
    // Leaves the bench folder before deleting it.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(home);
    return same ? 0 : 1;
}
