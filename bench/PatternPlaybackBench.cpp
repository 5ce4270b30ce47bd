// Live pattern playback, end to end: the main window plays a 16-step
// pattern with a hit on every step, at tempo 60 (120 ms steps) and tempo 5
// (10 ms steps), through its precision timer, the sound layer and SDL's
// "disk" driver, which records what would be heard in real time.  Onsets in
// the recording against the ideal step grid: max and RMS deviation after
// fitting out the latency and the recorder's clock rate.  Also the CPU load
// of the whole process while the pattern plays.
#include "BenchTools.h"
#include "app/Program.h"
#include "sequencer/Sequencer.h"
#include "sound/SoundPlatform.h"
#include "sound/WaveCollection.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace bench;

constexpr int Steps = 16;
constexpr int ClickFrames = 40;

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
    kit.SaveToFile((home / "power.dxg").string());
}

struct Run {
    int tempo;
    double loadPercent;
};

Run playPattern(dt::TSequence& s, int tempo)
{
    for (int row = 2; row < 2 + Steps; ++row)
        s.StringGrid1.setCell(1, row, s.ComboBox1.item(1));
    s.Delay.SetValue(tempo);
    s.DelayChange();
    const double cpu = cpuSeconds();
    const auto start = Clock::now();
    s.BitBtn3Click();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!s.DXTimer2.Enabled())
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double load = 100.0 * (cpuSeconds() - cpu) / wall;
    runEventLoopFor(400);
    return {tempo, load};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_patternplaybackbench ASSETS_DIR\n");
        return 2;
    }
    const std::filesystem::path assets = std::filesystem::absolute(argv[1]);
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "drumtide-playback-bench";
    const std::string recording = (std::filesystem::temp_directory_path() / "drumtide-playback.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    QCoreApplication app(argc, argv);
    prepareFolder(home, assets);
    std::filesystem::current_path(home);

    std::vector<Run> runs;
    {
        SilentDialogs dialogs;
        dt::Program program(dialogs, 1024, 768);
        program.CreateForms();
        if (dt::SoundPlatform::driverName() != "disk") {
            std::fprintf(stderr, "the disk driver is not available\n");
            return 1;
        }
        runEventLoopFor(500);
        for (const int tempo : {60, 5})
            runs.push_back(playPattern(*program.forms.Sequence, tempo));
    }

    std::ifstream in(recording, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(recording.c_str());
    std::vector<int16_t> stereo(raw.size() / 2);
    std::memcpy(stereo.data(), raw.data(), stereo.size() * 2);
    const std::vector<double> onsets = findOnsets(stereo, 200);

    std::printf("pattern playback: %d steps, a hit on every step, recorded by SDL's disk driver\n", Steps);
    if (onsets.size() != runs.size() * Steps) {
        std::printf("  found %zu onsets, expected %zu\n", onsets.size(), runs.size() * Steps);
        return 1;
    }
    std::printf("                    step    max dev   rms dev   CPU while playing\n");
    for (size_t r = 0; r < runs.size(); ++r) {
        std::vector<double> ideal;
        std::vector<double> frames;
        for (int k = 0; k < Steps; ++k) {
            ideal.push_back(k * 2.0 * runs[r].tempo);
            frames.push_back(onsets[r * Steps + static_cast<size_t>(k)]);
        }
        const Deviation d = deviation(ideal, frames);
        std::printf("  tempo %3d      %6d ms  %6.2f ms %6.2f ms   %5.1f %% of a core\n", runs[r].tempo,
                    2 * runs[r].tempo, d.maxMs, d.rmsMs, runs[r].loadPercent);
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(home);
    return 0;
}
