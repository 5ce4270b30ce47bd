// drumtide-render: renders a song (.sng) or one pattern (.pat) to a WAV file
// without a display or a sound device, through the program's own windows
// run headless, so that the file is the one the program would write.

#include "common/ControlModels.h"
#include "common/Errors.h"
#include "common/Files.h"
#include "common/Forms.h"
#include "common/Numbers.h"
#include "common/UserDialogs.h"
#include "render/RenderWindow.h"
#include "samples/SampleEditor.h"
#include "sequencer/Sequencer.h"
#include "sound/mixer/SoundPlatform.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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
                         "                 the song's full length; mixed together they give the render\n"
                         "  --workdir DIR  the working folder, which holds the patterns, Blank.wav,\n"
                         "                 Panning.dat and temp/ (default: the current folder)\n"
                         "  --kit KIT.dxg  the drum kit, a path from the current folder (default:\n"
                         "                 power.dxg in the working folder)\n"
                         "  --from N       start at the Nth entry of the play list (default 1)\n"
                         "  --help         show this text\n"
                         "\n"
                         "Kit pans come from the working folder's Panning.dat when it is there;\n"
                         "sample slots play at full volume.  Sample files may be in any format\n"
                         "libsndfile reads (WAV, AIFF, FLAC, Ogg, Opus, MP3...).  The render's work\n"
                         "file and the copies in temp/ are written in the working folder.  Exit\n"
                         "status 0 on success.\n";

// The person the program would ask: the answers come from the command line,
// and anything it would show goes to the error output.
class CommandLineDialogs : public dt::UserDialogs {
public:
    std::optional<std::string> songFile;
    std::string outputFile;
    bool askedForOutput = false;
    std::string stemsFolder;
    bool askedForFolder = false;
    std::vector<std::string> errors;

    Answer message(const std::string& text, const std::string&, Buttons) override
    {
        std::fprintf(stderr, "drumtide-render: %s\n", text.c_str());
        return Answer::Ok;
    }
    void showError(const std::string& text) override { errors.push_back(text); }
    std::optional<std::string> openFile(const FileRequest&) override { return songFile; }
    std::optional<std::string> saveFile(const FileRequest&) override
    {
        askedForOutput = true;
        return outputFile;
    }
    std::optional<int> chooseColor(int) override { return std::nullopt; }
    std::optional<std::string> chooseFolder(const FolderRequest&) override
    {
        askedForFolder = true;
        return stemsFolder;
    }
};

// A progress bar on the error output, when that is a terminal.
class ProgressLine {
public:
    explicit ProgressLine(bool shown) : shown_(shown) { }

    void update(int position, int maximum, const std::string& label)
    {
        if (!shown_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        constexpr int Width = 30;
        const int filled = maximum > 0 ? std::clamp(position * Width / maximum, 0, Width) : 0;
        std::fprintf(stderr, "\r[%s%s] %3d%%  %-13s", std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(Width - filled), '.').c_str(),
                     maximum > 0 ? position * 100 / maximum : 0, label.c_str());
        std::fflush(stderr);
        drawn_ = true;
    }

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

struct Options {
    std::string kit;
    int from = 1;
    std::string workdir;
    std::string input;
    std::string output;
    std::string stems;
};

std::string absolute(const std::string& path)
{
    return dt::fromFsPath(std::filesystem::absolute(dt::toFsPath(path)).lexically_normal());
}

std::string lowerExtension(const std::string& path)
{
    std::string extension = dt::fromFsPath(dt::toFsPath(path).extension());
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// A failure the program ends with: a one-line message and an exit status.
struct Failure {
    std::string message;
    int status = 1;
};

[[noreturn]] void fail(const std::string& message, int status = 1)
{
    throw Failure{message, status};
}

int report(const Failure& failure)
{
    std::string line = failure.message;
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "drumtide-render: %s\n", line.c_str());
    return failure.status;
}

Options parse(int argc, char** argv)
{
    Options options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
            options.kit = value("--kit");
        } else if (arg == "--stems") {
            options.stems = value("--stems");
        } else if (arg == "--workdir") {
            options.workdir = value("--workdir");
        } else if (arg == "--from") {
            const std::string text = value("--from");
            options.from = dt::strToIntDef(text, 0);
            if (options.from < 1)
                fail("--from takes a play-list entry number from 1 on, not '" + text + "'", 2);
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            fail("unknown option " + arg + "; see --help", 2);
        } else {
            files.push_back(arg);
        }
    }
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

void applyPanningFile(dt::TSequence& sequence)
{
    // As at start-up: lines 1 .. 16 pan the kit's first sixteen sounds.
    const std::string path = dt::joinPath(sequence.WorkingFolder, "Panning.dat");
    std::error_code error;
    if (!std::filesystem::exists(dt::toFsPath(path), error))
        return;
    const std::vector<std::string> lines = dt::readLines(path);
    for (int j = 1; j <= 16 && j <= sequence.KitLastIndex; ++j) {
        const std::string& name = sequence.ComboBox1.item(j);
        if (name.empty())
            continue;
        const std::string line = j < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(j)] : std::string();
        sequence.DXWaveList1.Items().Find(name).SetPan(dt::strToInt(line));
    }
}

int run(const Options& options)
{
    const std::string output = options.output.empty() ? std::string() : absolute(options.output);
    const std::string stems = options.stems.empty() ? std::string() : absolute(options.stems);
    const std::string workdir = absolute(options.workdir.empty() ? "." : options.workdir);
    std::error_code error;
    // A bare input name that is not here is looked for in the working folder.
    std::string input = absolute(options.input);
    if (options.input.find('/') == std::string::npos && !std::filesystem::exists(dt::toFsPath(input), error))
        input = dt::joinPath(workdir, options.input);
    if (!std::filesystem::is_directory(dt::toFsPath(workdir), error))
        fail("the working folder " + workdir + " is not a folder");
    const std::string kit = options.kit.empty() ? std::string("power.dxg") : absolute(options.kit);

    // Bare names ("Blank.wav") are the working folder's, as in the program.
    std::filesystem::current_path(dt::toFsPath(workdir), error);
    if (error)
        fail("cannot enter the working folder " + workdir + ": " + error.message());
    // Nothing is played: the sound devices open on a mixer that no
    // device pulls.
    dt::SoundPlatform::useOffline({});

    CommandLineDialogs dialogs;
    dialogs.outputFile = output;
    dialogs.stemsFolder = stems;
    dt::Forms forms;
    forms.dialogs = &dialogs;
    dt::TSequence sequence(forms);
    forms.Sequence = &sequence;
    dt::TMainForm sampleEditor(forms);
    forms.MainForm = &sampleEditor;
    dt::TForm1 render(forms);
    forms.Form1 = &render;

    sequence.WorkingFolder =
        workdir.size() > 1 && workdir.back() == '/' ? workdir.substr(0, workdir.size() - 1) : workdir;
    sequence.KitFileName = kit;
    sequence.GetDrumLibrary();
    sequence.Delay.SetValue(60);
    sequence.DelayChange();
    applyPanningFile(sequence);
    sampleEditor.FormCreate();

    const std::string extension = lowerExtension(input);
    if (extension == ".sng") {
        dialogs.songFile = input;
        sequence.BitBtn8Click();
    } else if (extension == ".pat") {
        const std::string folder = dt::fromFsPath(dt::toFsPath(input).parent_path());
        if (folder != sequence.WorkingFolder)
            fail("the pattern " + input + " is not in the working folder " + sequence.WorkingFolder
                 + " (use --workdir)");
        const std::string name = dt::fromFsPath(dt::toFsPath(input).stem());
        sequence.LoadPattern(name);
        sequence.SongList.add(name);
    } else {
        fail("the input " + input + " is neither a song (.sng) nor a pattern (.pat)", 2);
    }
    if (!dialogs.errors.empty())
        fail(dialogs.errors.front());
    if (sequence.SongList.count() == 0)
        fail("the song " + input + " has an empty play list: nothing to render");
    if (options.from > sequence.SongList.count())
        fail("--from " + dt::intToStr(options.from) + " is past the end of the play list of " + input + " ("
             + dt::intToStr(sequence.SongList.count()) + " entries)");
    sequence.SongList.setItemIndex(options.from - 1);

    render.FallbackSave = false;
    ProgressLine progress(::isatty(STDERR_FILENO) == 1);
    render.ProcessMessages = [&] {
        progress.update(sequence.ProgressBar1.position(), sequence.ProgressBar1.maximum(), render.Label2.caption());
    };
    // The stems show their progress on the main window's progress bar.
    QObject::connect(&sequence.ProgressBar1, &dt::ControlModel::changed, [&] {
        if (!stems.empty())
            progress.update(sequence.ProgressBar1.position(), sequence.ProgressBar1.maximum(), "stems");
    });
    const std::string outputExtension = lowerExtension(output);
    try {
        if (!stems.empty()) {
            std::filesystem::create_directories(dt::toFsPath(stems), error);
            if (!std::filesystem::is_directory(dt::toFsPath(stems), error))
                fail("the stems folder " + stems + " cannot be made");
            sequence.ExportStemsClick();
        } else if (outputExtension == ".mid" || outputExtension == ".midi") {
            sequence.ExportMidiClick();
        } else {
            sequence.RendorClick();
        }
    } catch (...) {
        progress.finish();
        throw;
    }
    progress.finish();
    if (!dialogs.askedForOutput && !dialogs.askedForFolder)
        fail("nothing was rendered from " + input);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const Failure& failure) {
        return report(failure);
    }
    QCoreApplication application(argc, argv);
    try {
        return run(options);
    } catch (const Failure& failure) {
        return report(failure);
    } catch (const std::exception& error) {
        const std::string target = options.stems.empty() ? options.output : "stems in " + options.stems;
        return report({"rendering " + options.input + " to " + target + " failed: " + error.what()});
    }
}
