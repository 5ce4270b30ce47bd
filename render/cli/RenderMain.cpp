// drumtide-render: renders a song (.sng) or one pattern (.pat) to a WAV file
// without a display or a sound device, from the song's, the kit's and the
// working folder's files, through the same mixing and writing as the
// program's render window, so that the file is the one the program would
// write.

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "render/SongRender.h"
#include "render/SongRenderInput.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Printed together with Help by --help. The second form takes no OUT, because --stems writes into
// its folder instead.
const char* const Usage = "usage: drumtide-render [--kit KIT.dxg] [--from N] [--workdir DIR] INPUT OUT\n"
                          "       drumtide-render [--kit KIT.dxg] [--from N] [--workdir DIR] --stems FOLDER INPUT\n";

const char* const Help = "Renders a song exactly as the program's \"Render song to wave\" does, or\n"
                         "exports it as a MIDI file or as stems.\n"
                         "\n"
                         "  INPUT          a song (.sng): its play list, and its sample slots' files,\n"
                         "                 frequencies and pans; or a pattern (.pat) of the working\n"
                         "                 folder: a song of that one pattern, with the sample slots\n"
                         "                 the pattern names\n"
                         "  OUT            the file to write (replaced whole, or left as it was); its\n"
                         "                 extension picks the type:\n"
                         "                   .wav (or any other)  16-bit stereo 44 100 Hz WAV\n"
                         "                   .flac                FLAC, the WAV's samples losslessly\n"
                         "                   .ogg                 Ogg Vorbis\n"
                         "                   .mp3                 MP3, where this machine's libsndfile\n"
                         "                                        writes it\n"
                         "                   .mid                 a Standard MIDI File (type 1, 480\n"
                         "                                        ticks per quarter): one track per\n"
                         "                                        grid channel, drums on channel 10\n"
                         "  --stems FOLDER write one 16-bit stereo WAV file per sound the song uses\n"
                         "                 (\"01 Kick.wav\", ...) into FOLDER (made when missing), each\n"
                         "                 the song's full length; added together they give the\n"
                         "                 render wherever none of the running totals, the render's\n"
                         "                 or a stem's, went past full scale (it clips after each hit)\n"
                         "  --workdir DIR  the working folder, which holds the patterns, Blank.wav,\n"
                         "                 Panning.dat and temp/ (default: the current folder)\n"
                         "  --kit KIT.dxg  the drum kit, a path from the current folder (default:\n"
                         "                 power.dxg in the working folder); also a kit of another\n"
                         "                 program, imported as the kit maker imports it: an SFZ\n"
                         "                 kit (.sfz) or a Hydrogen kit (its folder, its drumkit.xml\n"
                         "                 or a .h2drumkit archive)\n"
                         "  --from N       start at the Nth entry of the play list (default 1)\n"
                         "  --help         show this text\n"
                         "\n"
                         "Kit pans come from the working folder's Panning.dat when it is there;\n"
                         "sample slots play at full volume.  Sample files may be in any format\n"
                         "libsndfile reads (WAV, AIFF, FLAC, Ogg, Opus, MP3...).  The render's work\n"
                         "file and the copies in temp/ are written in the working folder.\n"
                         "\n"
                         "Exit status 0 on success; 1 when the render failed (a damaged or missing\n"
                         "file, an output that cannot be written); 2 for a wrong command line: a\n"
                         "missing argument or value, an unknown option, a bad --from or one past\n"
                         "the end of the play list, an input that is neither a song nor a pattern,\n"
                         "a pattern outside the working folder, a song with an empty play list.\n";

// A progress bar on the error output, when that is a terminal.
class ProgressLine {
public:
    // `shown` is false when the error output is not a terminal. In that case update draws nothing,
    // so redirected logs get no carriage returns.
    explicit ProgressLine(bool shown) : shown_(shown) { }

    // Draws at most once per 100 ms. `last_` starts at the clock's epoch, so the first call always
    // draws.
    void update(int position, int maximum, const std::string& label)
    {
        if (!shown_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        constexpr int Width = 30;
        // Integer shares: position 3 of 8 fills 3*30/8 = 11 cells and shows 300/8 = 37%. The clamp
        // keeps a position past the maximum inside the bar, and a zero maximum shows an empty bar
        // at 0%.
        const int filled = maximum > 0 ? std::clamp(position * Width / maximum, 0, Width) : 0;
        // The leading carriage return redraws over the previous bar on the same line. The label is
        // padded to at least 13 characters so that a shorter label covers the tail of a longer
        // one.
        std::fprintf(stderr, "\r[%s%s] %3d%%  %-13s", std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(Width - filled), '.').c_str(),
                     maximum > 0 ? position * 100 / maximum : 0, dt::latin1ToUtf8(label).c_str());
        std::fflush(stderr);
        drawn_ = true;
    }

    // Only when something was drawn, overwrites the bar with spaces and returns to the line's
    // start. A following error message or shell prompt then begins on a clean line.
    void finish()
    {
        if (drawn_)
            std::fprintf(stderr, "\r%60s\r", "");
        drawn_ = false;
    }

private:
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// An empty string means the option was not given. A non-empty `stems` selects the stems export,
// and `output` then stays empty.
struct Options {
    std::string kit;
    int from = 1;
    std::string workdir;
    std::string input;
    std::string output;
    std::string stems;
};

// Resolves against the current folder and normalises the path only lexically; symbolic links are
// not followed. For example, "." in /home/x becomes "/home/x/", with the trailing slash that run
// strips later.
std::string absolute(const std::string& path)
{
    return dt::fromFsPath(std::filesystem::absolute(dt::toFsPath(path)).lexically_normal());
}

// A failure the program ends with: a one-line message and an exit status.
struct Failure {
    std::string message;
    // 1 for a failed render, 2 for a wrong command line; the status becomes the process's exit
    // code.
    int status = 1;
};

// Thrown rather than exiting, so main prints the message through report. Being noreturn lets
// callers such as pathArgument end without a return.
[[noreturn]] void fail(const std::string& message, int status = 1)
{
    throw Failure{message, status};
}

// Line breaks in the message become spaces, so every failure is one line prefixed with the
// program's name.
int report(const Failure& failure)
{
    std::string line = failure.message;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "drumtide-render: %s\n", dt::displayedUtf8(line).c_str());
    return failure.status;
}

// A path on the command line is the desktop's UTF-8.
std::string pathArgument(const std::string& arg)
{
    // A name fromFsPath refuses counts as a wrong command line (status 2). Its other exceptions
    // pass through.
    try {
        return dt::fromFsPath(arg);
    } catch (const dt::EInvalidName& refused) {
        fail(refused.what(), 2);
    }
}

// Options and files may come in any order, and files are kept in the order given. A repeated
// option overwrites the earlier value. A lone "-" counts as a file. Arguments are checked left to
// right, so a bad option before --help fails before the help is shown.
Options parse(int argc, char** argv)
{
    Options options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument, so a value such as "-x" is never read as an option or a
        // file.
        auto value = [&](const char* name) {
            if (i + 1 >= argc)
                fail(std::string(name) + " needs a value; see --help", 2);
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            std::fputs(Help, stdout);
            std::exit(0);
        } else if (arg == "--kit") {
            options.kit = pathArgument(value("--kit"));
        } else if (arg == "--stems") {
            options.stems = pathArgument(value("--stems"));
        } else if (arg == "--workdir") {
            options.workdir = pathArgument(value("--workdir"));
        } else if (arg == "--from") {
            const std::string text = value("--from");
            // Text that is not a number yields 0, which the check below refuses together with 0
            // and negatives.
            options.from = dt::strToIntDef(text, 0);
            if (options.from < 1)
                fail("--from takes a play-list entry number from 1 on, not '" + text + "'", 2);
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            fail("unknown option " + arg + "; see --help", 2);
        } else {
            files.push_back(pathArgument(arg));
        }
    }
    // In stems mode the single file is the input.
    if (!options.stems.empty()) {
        if (files.size() != 1)
            fail(std::string("--stems takes the folder, then only the input file; see --help"), 2);
        options.input = files[0];
        return options;
    }
    if (files.size() != 2)
        fail(std::string("an input and an output file are needed; see --help"), 2);
    options.input = files[0];
    options.output = files[1];
    return options;
}

// Where the progress line stands: the share done of `total` steps.
int stepsDone(double done, int total)
{
    // Rounds half to even: done 0.5 of 5 items gives 2.5, shown as 2; done 0.25 of 1000 steps
    // gives 250.
    return dt::roundHalfEvenInt(done * total);
}

int run(const Options& options)
{
    // These are resolved before the current folder changes below. Otherwise relative names on the
    // command line would be taken from the working folder.
    const std::string output = options.output.empty() ? std::string() : absolute(options.output);
    const std::string stems = options.stems.empty() ? std::string() : absolute(options.stems);
    const std::string workdir = absolute(options.workdir.empty() ? "." : options.workdir);
    // The kit's path is the current folder's, so it is made whole before the
    // change into the working folder.
    const std::string kit = options.kit.empty() ? std::string() : absolute(options.kit);
    std::error_code error;
    // A bare input name that is not here is looked for in the working folder.
    std::string input = absolute(options.input);
    // Only a name without any slash falls back to the working folder. With the error_code overload
    // a failed check counts as not existing instead of throwing. For example, "Demo.sng" that is
    // not in the current folder becomes WORKDIR/Demo.sng.
    if (options.input.find('/') == std::string::npos && !std::filesystem::exists(dt::toFsPath(input), error))
        input = dt::joinPath(workdir, options.input);
    // A missing working folder also lands here, since is_directory then returns false.
    if (!std::filesystem::is_directory(dt::toFsPath(workdir), error))
        fail("the working folder " + workdir + " is not a folder");

    // Bare names ("Blank.wav") are the working folder's, as in the program.
    std::filesystem::current_path(dt::toFsPath(workdir), error);
    if (error)
        fail("cannot enter the working folder " + workdir + ": " + error.message());

    dt::SongRenderRequest request;
    // Drops the trailing slash that normalising "." leaves, but keeps a bare "/".
    request.workingFolder =
        workdir.size() > 1 && workdir.back() == '/' ? workdir.substr(0, workdir.size() - 1) : workdir;
    // The default is a bare name, so it is resolved inside the working folder entered above.
    request.kitFile = kit.empty() ? std::string("power.dxg") : kit;
    request.input = input;
    request.from = options.from;
    dt::SongRenderInput song;
    // Only EWrongRenderRequest is a command-line fault (status 2). Other load errors reach main's
    // handler as a failed render (status 1).
    try {
        song = dt::loadSongRenderInput(request);
    } catch (const dt::EWrongRenderRequest& wrong) {
        fail(wrong.what(), 2);
    }

    ProgressLine progress(::isatty(STDERR_FILENO) == 1);
    // Play-list entries, the unit in which the render's progress is shown.
    const int items = dt::sequenceItems(song.song);
    const std::string outputExtension = dt::lowerExtension(output);
    try {
        if (!stems.empty()) {
            // Errors are ignored here; the is_directory check below decides, which also accepts a
            // folder that already exists.
            std::filesystem::create_directories(dt::toFsPath(stems), error);
            if (!std::filesystem::is_directory(dt::toFsPath(stems), error))
                fail("the stems folder " + stems + " cannot be made");
            // Stem progress is shown in thousandths under the fixed label "stems".
            constexpr int StemSteps = 1000;
            dt::exportSongStems(song, stems, [&](double done, const std::string&) {
                progress.update(stepsDone(done, StemSteps), StemSteps, "stems");
            });
        } else if (outputExtension == ".mid" || outputExtension == ".midi") {
            // The MIDI export reports no progress.
            dt::exportSongMidi(song, output);
        } else {
            dt::renderSong(song, output, [&](double done, const std::string& label) {
                progress.update(stepsDone(done, items), items, label);
            });
        }
    } catch (...) {
        // Clears the bar before the exception reaches main, so the error message does not share
        // the bar's line.
        progress.finish();
        throw;
    }
    progress.finish();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared outside the try so the generic handler can name the input and the target even after
    // a failed render.
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const Failure& failure) {
        return report(failure);
    }
    // A Failure keeps its own status. Any other std::exception is reported as a failed render with
    // status 1, naming the input and the target.
    try {
        return run(options);
    } catch (const Failure& failure) {
        return report(failure);
    } catch (const std::exception& error) {
        // Uses the paths as typed, not their absolute forms.
        const std::string target = options.stems.empty() ? options.output : "stems in " + options.stems;
        return report({"rendering " + options.input + " to " + target + " failed: " + error.what()});
    }
}
