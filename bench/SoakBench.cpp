// Soak: a song of 50 patterns played with "Repeat song" on, in offline mode,
// for one hour of audio (or SOAK_SECONDS), with edits, kit switches and
// Stop/Play every few seconds.  The mixer runs on a clock this program moves
// one tick at a time and is pulled for exactly the audio of each tick.
// Prints the resident memory at the start and the end; run it under
// AddressSanitizer (make soak) to have leaks and memory errors reported.
#include "BenchTools.h"
#include "app/Program.h"
#include "kits/KitFile.h"
#include "sequencer/Sequencer.h"
#include "sound/WaveCollection.h"
#include "sound/mixer/Mixer.h"
#include "sound/mixer/MixerClock.h"
#include "sound/mixer/SoundPlatform.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace bench;

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void writeKit(const std::filesystem::path& path, int variant)
{
    dt::TWaveCollection kit;
    kit.Add().SetWave(click(40));
    for (int i = 1; i <= 16; ++i) {
        std::string name = "Drum" + std::to_string(i);
        name.resize(10, ' ');
        auto& item = kit.Add();
        item.SetName(name + "[ ]");
        item.SetWave(click(200 + 300 * ((i + variant) % 8)));
    }
    saveKitFile(path.string(), kit);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_soakbench ASSETS_DIR\n");
        return 2;
    }
    const char* seconds = std::getenv("SOAK_SECONDS");
    const double audioSeconds = seconds ? std::atof(seconds) : 3600.0;
    const std::filesystem::path assets = std::filesystem::absolute(argv[1]);
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "drumtide-soak";
    QCoreApplication app(argc, argv);
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "temp");
    for (const char* file : {"Blank.wav", "Panning.dat"})
        std::filesystem::copy_file(assets / file, home / file);
    writeKit(home / "power.dxg", 0);
    writeKit(home / "other.dxg", 3);
    std::filesystem::current_path(home);

    dt::ManualClock clock;
    auto mixer = dt::SoundPlatform::useOffline(clock.function());
    {
        SilentDialogs dialogs;
        dt::Program program(dialogs, 1024, 768);
        program.CreateForms();
        dt::TSequence& s = *program.forms.Sequence;

        // Fifty patterns of 16 steps, each with its own tempo and hits.
        for (int p = 0; p < 50; ++p) {
            s.BitBtn7Click();
            for (int row = 2; row <= 17; ++row)
                for (int channel = 1; channel <= 6; ++channel)
                    if ((row * 7 + channel * 3 + p) % 4 == 0) {
                        std::string cell = s.ComboBox1.item(1 + (row + channel + p) % 16);
                        cell[11] = static_cast<char>('1' + (row + p) % 9);
                        s.StringGrid1.setCell(channel, row, cell);
                    }
            s.Delay.SetValue(30 + p);
            s.Edit2.setText("soak" + std::to_string(p));
            s.BitBtn6Click();
        }
        s.ToolButton8Click(); // repeat song on
        s.SongList.setItemIndex(-1);
        s.BitBtn12Click();

        const long startKb = residentKb();
        std::vector<int16_t> out;
        double played = 0;
        double nextAction = 3.0;
        int action = 0;
        long ticks = 0;
        while (played < audioSeconds) {
            const int interval = s.DXTimer1.Interval();
            const size_t frames = static_cast<size_t>(interval * 44100 / 1000);
            clock.advance(std::chrono::milliseconds(interval));
            s.DXTimer1Timer();
            out.resize(frames * 2);
            mixer->render(out.data(), frames);
            played += interval / 1000.0;
            ++ticks;
            if (played >= nextAction) {
                nextAction += 3.0;
                switch (action++ % 4) {
                case 0: // an edit in the grid and the knob
                    s.StringGrid1.setCell(1 + action % 6, 2 + action % 16, s.ComboBox1.item(1 + action % 16));
                    s.Delay.SetValue(20 + action % 100);
                    s.DelayChange();
                    break;
                case 1: // stop and play again
                    s.BitBtn4Click();
                    s.SongList.setItemIndex(action % 50);
                    s.BitBtn12Click();
                    break;
                case 2: // switch kits
                    dialogs.nextOpen = (home / (action % 8 == 2 ? "other.dxg" : "power.dxg")).string();
                    s.SoundLibrary1Click();
                    break;
                default: // a pattern saved again while playing
                    s.BitBtn6Click();
                    break;
                }
                if (!s.DXTimer1.Enabled()) {
                    s.SongList.setItemIndex(-1);
                    s.BitBtn12Click();
                }
            }
        }
        const long endKb = residentKb();
        std::printf("soak: %.0f s of audio, %ld ticks, %d actions\n", played, ticks, action);
        std::printf("  resident memory: start %ld kB, end %ld kB (%+ld kB)\n", startKb, endKb, endKb - startKb);
        s.BitBtn4Click();
    }
    dt::SoundPlatform::useDevice();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(home);
    return 0;
}
