// Pattern and song files: saving and loading a 64-step pattern, opening a
// song of 200 entries, and building the play sequence of a 200-entry song
// of 64-step patterns looped four times.  Each against a baseline in the
// same run: the plain file write or read of the same bytes, and for the
// sequence the song's own playing time.
#include "BenchTools.h"
#include "app/Program.h"
#include "common/Files.h"
#include "common/UserDialogs.h"
#include "sequencer/Sequencer.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

template <typename Work> double medianMs(int runs, Work&& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* what, double ms, const char* baselineName, double baselineMs)
{
    std::printf("  %-44s %9.3f ms   %s %9.3f ms   ratio %6.2f\n", what, ms, baselineName, baselineMs, ms / baselineMs);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_librarybench ASSETS_DIR\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QCoreApplication app(argc, argv);
    const std::filesystem::path assets = argv[1];
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "drumtide-library-bench";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "temp");
    for (const char* file : {"power.dxg", "Blank.wav", "Panning.dat"})
        std::filesystem::copy_file(assets / file, home / file);
    std::filesystem::current_path(home);

    bench::SilentDialogs dialogs;
    dt::Program program(dialogs, 1024, 768);
    program.CreateForms();
    dt::TSequence& s = *program.forms.Sequence;

    // A full 64-step pattern: every cell holds a kit sound with a level.
    s.TimeBar.setText("64 | 16");
    s.TimeBarChange();
    s.BitBtn13Click();
    for (int row = 2; row <= 65; ++row)
        for (int column = 1; column <= 6; ++column) {
            std::string cell = s.ComboBox1.item(1 + (row + column) % 16);
            cell[11] = static_cast<char>('1' + (row % 9));
            s.StringGrid1.setCell(column, row, cell);
        }
    s.Loop.setValue(4);
    s.Edit2.setText("full");
    const int runs = 30;
    std::printf("pattern and song files (median of %d runs):\n", runs);
    const double save = medianMs(runs, [&] { s.BitBtn6Click(); });
    const auto bytes = dt::readFileBytes("full.pat");
    const double write = medianMs(runs, [&] { dt::saveFileAtomic("plain.pat", bytes); });
    report("save a 64-step pattern", save, "write bytes", write);
    s.SongList.setItemIndex(0);
    const double load = medianMs(runs, [&] { s.SongListMouseDown(); });
    const double read = medianMs(runs, [&] { dt::readFileBytes("full.pat"); });
    report("load a 64-step pattern", load, "read bytes", read);

    std::vector<std::string> song(200, "full");
    for (int i = 1; i <= 32; ++i)
        for (const char* line : {"", "Blank.wav", "44100", "//", "0"})
            song.push_back(*line ? line : "<*sam" + std::to_string(i));
    dt::writeLinesAtomic((home / "long.sng").string(), song);
    dialogs.nextOpen = (home / "long.sng").string();
    const double open = medianMs(runs, [&] { s.BitBtn8Click(); });
    const double readSong = medianMs(runs, [&] { dt::readFileBytes((home / "long.sng").string()); });
    report("open a song of 200 entries", open, "read bytes", readSong);

    s.SongList.setItemIndex(-1);
    const double build = medianMs(5, [&] {
        s.BitBtn12Click();
        s.BitBtn4Click();
    });
    // 200 entries x 4 loops x 64 steps of 2 x 60 ms.
    const double songMs = 200.0 * 4 * 64 * 120;
    std::printf("  %-44s %9.3f ms   song lasts %9.0f ms   ratio %.6f (%.0fx faster than playing)\n",
                "build the play sequence of that song", build, songMs, build / songMs, songMs / build);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(home);
    return 0;
}
