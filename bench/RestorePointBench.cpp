// The restore point: writing one for a 64-step pattern and a 200-entry play
// list (taking the work, its text and the atomic write) against the same
// writer writing the same bytes; taking the work and putting it back alone,
// which an undo step costs; and start-up with a restore point to take back
// against start-up without one.  Medians, in one run.
#include "BenchTools.h"
#include "app/Program.h"
#include "app/RestorePoint.h"
#include "app/WorkState.h"
#include "common/Files.h"
#include "samples/SampleEditor.h"
#include "sequencer/Sequencer.h"
#include "sound/Wave.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

// Sorts its own copy of the times and takes the element at size / 2, the upper middle for an even
// count. For 50 runs that is index 25, the 26th smallest. It needs at least one time.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Times one call of the work on the steady clock, so changes to the wall clock cannot skew the
// result.
template <typename Work> double milliseconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs the work the given number of times back to back, times each run on its own, and returns the
// median.
template <typename Work> double medianMs(int runs, Work&& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(milliseconds(work));
    return median(times);
}

// Medians of two kinds of work run in turn, so that both meet the same
// load of the machine and the disk.
template <typename Work, typename Baseline>
std::pair<double, double> pairedMedians(int runs, Work&& work, Baseline&& baseline)
{
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < runs; ++i) {
        // In each round the work runs first and the baseline right after it, so the two alternate
        // through the whole loop.
        a.push_back(milliseconds(work));
        b.push_back(milliseconds(baseline));
    }
    return {median(a), median(b)};
}

// The ratio is ms / baselineMs, so a value above 1 means the measured work took longer than its
// baseline.
void report(const char* what, double ms, const char* baselineName, double baselineMs)
{
    std::printf("  %-44s %9.3f ms   %-16s %9.3f ms   ratio %6.2f\n", what, ms, baselineName, baselineMs,
                ms / baselineMs);
}

// A full 64-step pattern, a 200-entry play list and four tuned samples.
void makeWork(dt::Program& program, bench::SilentDialogs& dialogs, const std::filesystem::path& home)
{
    // The time bar text is set and its change handler called before the grid is filled with 64
    // steps.
    dt::TSequence& s = *program.forms.Sequence;
    s.TimeBar.setText("64 | 16");
    s.TimeBarChange();
    s.BitBtn13Click();
    // Rows 2 to 65 are the 64 steps and columns 1 to 6 the channels. Each cell takes ComboBox1
    // item 1 + (row + column) % 16 and sets character 11 to the digit '1' + row % 9. For row 2 and
    // column 1 that gives item 4 with digit '3'.
    for (int row = 2; row <= 65; ++row)
        for (int column = 1; column <= 6; ++column) {
            std::string cell = s.ComboBox1.item(1 + (row + column) % 16);
            cell[11] = static_cast<char>('1' + (row % 9));
            s.StringGrid1.setCell(column, row, cell);
        }
    s.Edit2.setText("unsaved");
    s.Loop.setValue(4);
    std::vector<std::string> entries;
    // 200 entries that cycle through part0 to part11.
    for (int i = 0; i < 200; ++i)
        entries.push_back("part" + std::to_string(i % 12));
    s.SongList.assignItems(entries);
    dt::TMainForm& editor = *program.forms.MainForm;
    for (int slot = 1; slot <= 4; ++slot) {
        // Each slot gets its own 4410-frame click written to disk. That file is queued as the next
        // open-dialog answer before FileOpenClick, so the editor loads that file.
        const std::string tone = (home / ("tone" + std::to_string(slot) + ".wav")).string();
        bench::click(4410).SaveToFile(tone);
        editor.ActiveSample = slot;
        dialogs.nextOpen = tone;
        editor.FileOpenClick();
        editor.Image2Click();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_restorepointbench ASSETS_DIR\n");
        return 2;
    }
    // The last argument 0 keeps any SDL_AUDIODRIVER already set and uses dummy only when none is
    // set.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QCoreApplication app(argc, argv);
    const std::filesystem::path assets = argv[1];
    // The working folder is wiped and rebuilt on each run, with a temp subfolder that holds the
    // restore point.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "drumtide-restore-point-bench";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "temp");
    for (const char* file : {"power.dxg", "Blank.wav", "Panning.dat"})
        std::filesystem::copy_file(assets / file, home / file);
    // The copied assets sit in the working directory, where the program is started.
    std::filesystem::current_path(home);
    const std::string point = (home / "temp/restore-point.txt").string();

    const int runs = 50;
    std::printf("restore point, 64-step pattern and 200-entry play list (median of %d runs):\n", runs);
    bench::SilentDialogs dialogs;
    // Holds the bytes of the first restore point written. They are the payload for the plain-write
    // baseline and for the start-up runs.
    std::vector<uint8_t> bytes;
    {
        dt::Program program(dialogs, 1024, 768);
        program.CreateForms();
        makeWork(program, dialogs, home);
        dt::RestorePoint& restore = *program.restorePoint();
        dt::TSequence& s = *program.forms.Sequence;
        // Each write follows a change, as the timer's do.
        int loops = 4;
        // One write before timing, so the file exists and its bytes can be read for the baseline.
        restore.write();
        bytes = dt::readFileBytes(point);
        const std::string plainFile = (home / "temp/plain.txt").string();
        const auto [write, plain] = pairedMedians(
            runs,
            [&] {
                s.Loop.setValue(4 + (++loops % 2));
                restore.write();
            },
            [&] { dt::saveFileAtomic(plainFile, bytes); });
        report("write the restore point", write, "same bytes", plain);
        std::printf("  (%zu bytes)\n", bytes.size());

        // Captured once, so the text timing converts the same state on every run.
        const dt::WorkState state = dt::captureWorkState(program.forms);
        const double capture = medianMs(runs, [&] { dt::captureWorkState(program.forms); });
        const double text = medianMs(runs, [&] { dt::toLines(state); });
        report("take the work", capture, "its text", text);
        // This copy differs from the captured state by one emptied grid cell (column 3, row 10)
        // and one fewer play list entry.
        dt::WorkState other = state;
        dt::setPatternGridText(other.work.pattern, 3, 10, "");
        other.work.playList.entries.pop_back();
        // Each run applies the other state and then the captured one, so the time is halved.
        // Ending on the captured state leaves the forms as they were.
        const double apply = medianMs(runs,
                                      [&] {
                                          dt::applyWorkState(program.forms, other);
                                          dt::applyWorkState(program.forms, state);
                                      })
            / 2;
        report("put back a state one cell and entry apart", apply, "take the work", capture);
    }

    const int starts = 15;
    std::printf("start-up of the program's logic (median of %d starts):\n", starts);
    // Each start builds a Program with its forms and destroys it at the end of the lambda.
    const auto start = [&] {
        dt::Program program(dialogs, 1024, 768);
        program.CreateForms();
    };
    const auto [with, without] = pairedMedians(
        starts,
        [&] {
            // The restore point is rewritten before each start in this arm and removed before each
            // start in the other, so each start meets the intended case.
            dt::saveFileAtomic(point, bytes);
            start();
        },
        [&] {
            std::filesystem::remove(point);
            start();
        });
    report("start with a restore point to take back", with, "without", without);

    // Leaves the folder before deleting it.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(home);
    return 0;
}
