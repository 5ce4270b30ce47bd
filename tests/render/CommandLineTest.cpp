/*
 * Checks the drumtide-render command line against the program driven in-process by RenderRig: a
 * test makes the program save, open, render or export through its click handlers and queued dialog
 * answers, then runs the command line in the same working folder and compares the outputs byte for
 * byte. SetUp writes Panning.dat before the rig's own SetUp runs, then adds tone.wav and the
 * patterns a and b that songs are built from. run returns the exit status and standard error of
 * one invocation. The failure tests require a one-line message naming the file, and usage errors
 * exit 2 and leave the folder's contents unchanged, checked with snapshots from contents.
 */
#include "RenderRig.h"
#include "SoundFiles.h"

#include "tests/sound/SoundRig.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <set>

namespace dt {
namespace {

using test::cell;
using test::TestPattern;

struct Outcome {
    // Stays -1 when the process does not finish within the timeout or does not exit normally, so a
    // crash never reads as a success.
    int status = -1;
    std::string errors;
};

// drumtide-render against the same working folder as the program in the
// test: its files must be the program's, byte for byte.
class CommandLine : public test::RenderRig {
protected:
    void SetUp() override
    {
        // Written before RenderRig::SetUp so that it is already in place when the rig's setup
        // runs.
        folder.write("Panning.dat", test::panningFile({0, 300, -2000, 0, 1500}, 0, 0));
        RenderRig::SetUp();
        folder.write("tone.wav", test::waveFile(test::pcm16(22050, 1, {7000, -7000, 5000, -5000, 3000})));

        // Pattern a: kick on all 16 steps, a level-'3' snare on steps 1, 5, 9 and 13 (step % 4 ==
        // 1), and column 6 alternating a hat on odd steps with Sample1 on even ones.
        TestPattern a("a");
        a.tempo = 50;
        a.loops = 2;
        for (int step = 1; step <= 16; ++step) {
            a.cells[{step, 1}] = cell("Kick");
            a.cells[{step, 2}] = step % 4 == 1 ? cell("Snare", '3') : "";
            a.cells[{step, 6}] = step % 2 ? cell("ClsHiat") : "Sample1";
        }
        // Gives slot 1 a sound, so the Sample1 cells in column 6 are heard.
        a.slotFiles = {folder.file("tone.wav")};
        folder.write("a.pat", test::patternText(a));
        TestPattern b("b");
        b.steps = 7;
        b.tempo = 27;
        // Pattern b is 7 steps long; Tone at level '6' on step 3 and Sample1 on step 7 put hits in
        // columns 3 and 4, which a does not use.
        b.cells[{3, 3}] = cell("Tone", '6');
        b.cells[{7, 4}] = "Sample1";
        // Texts a pattern may hold that are cells like any other.
        b.cells[{2, 1}] = "//";
        b.cells[{5, 2}] = "%%%";
        folder.write("b.pat", test::patternText(b));
    }

    // The process's current folder is the rig's folder, so relative input and output names resolve
    // there; it waits up to 120 seconds.
    Outcome run(const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(folder.path()));
        process.start(QStringLiteral(DRUMTIDE_RENDER_CLI), arguments);
        Outcome result;
        if (!process.waitForFinished(120000))
            return result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // Read only after the process ends, so it holds the whole message.
        result.errors = process.readAllStandardError().toStdString();
        return result;
    }

    // The song a, b, a with slot 1 tuned and panned, saved as song.sng.
    void saveSong()
    {
        // Slot 1 gets a file, frequency and pan that differ from the defaults, so the saved song's
        // slot section carries values both sides must read alike.
        slot(1).SetFileName(folder.file("tone.wav"));
        slot(1).SetFrequency(30000);
        slot(1).SetPan(-1200);
        s->SongList.assignItems({"a", "b", "a"});
        dialogs.saveAnswers.push_back(folder.file("song.sng"));
        s->BitBtn9Click();
    }

    // True only when the sole newline is the last character: "x\n" passes, "x" fails because find
    // gives npos, and "a\nb\n" fails because the first newline is at 1, not 3.
    static bool oneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

    // Every file and folder under the working folder, with its size.
    std::set<std::string> contents() const
    {
        std::set<std::string> entries;
        // Each entry is keyed by path and size, so a created, removed or resized file or folder
        // changes the set; folders count as size 0.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
            std::error_code error;
            const auto size = entry.is_regular_file() ? entry.file_size(error) : 0;
            entries.insert(entry.path().string() + " " + std::to_string(size));
        }
        return entries;
    }
};

// After the whole song, setItemIndex(1) makes the program render from the second entry, which the
// command line names as --from 2, counting from 1; this run also uses --workdir and an absolute
// input path.
TEST_F(CommandLine, ASongIsRenderedAsTheProgramRendersIt)
{
    saveSong();
    render("song.wav");
    const std::string program = folder.read("song.wav");
    ASSERT_GT(program.size(), 44u);

    const Outcome all = run({"song.sng", "cli.wav"});
    EXPECT_EQ(all.status, 0) << all.errors;
    EXPECT_TRUE(folder.read("cli.wav") == program);

    s->SongList.setItemIndex(1);
    render("from2.wav");
    const Outcome from2 = run({"--from", "2", "--workdir", QString::fromStdString(folder.path()),
                               QString::fromStdString(folder.file("song.sng")), "cli2.wav"});
    EXPECT_EQ(from2.status, 0) << from2.errors;
    EXPECT_TRUE(folder.read("cli2.wav") == folder.read("from2.wav"));
}

// Its command line is the desktop's UTF-8: a song the program saved as
// "Fête.sng" renders to "Écoute.wav", and a name the program's files cannot
// hold is a wrong command line whose message shows the character.
TEST_F(CommandLine, FileNamesAreTheDesktops)
{
    saveSong();
    // The program saved the song under its usual name; renaming it gives a non-ASCII file name
    // that the command line must take from UTF-8 arguments.
    std::filesystem::rename(folder.file("song.sng"), folder.file("F\xc3\xaate.sng"));
    render("song.wav");
    const Outcome rendered = run({QString::fromUtf8("F\xc3\xaate.sng"),
                                  QString::fromUtf8("\xc3\x89"
                                                    "coute.wav")});
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    EXPECT_TRUE(folder.read("\xc3\x89"
                            "coute.wav")
                == folder.read("song.wav"));

    // An input name the program's files cannot store is refused as a usage error: status 2 and
    // exactly this message.
    const Outcome refused = run({QString::fromUtf8("Kick\xe2\x82\xac.sng"), "out.wav"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.errors,
              "drumtide-render: Cannot use Kick\xe2\x82\xac.sng: the character \"\xe2\x82\xac\" in its "
              "name cannot be stored in the program's files; please use Latin letters\n");
}

// The slot section as the program's players take it: a frequency or pan
// the platform refuses leaves the file's own, a slot with no file takes
// nothing and renders Blank.wav, a slot of three lines has no pan.
TEST_F(CommandLine, ASongsSlotsAreTakenAsTheProgramTakesThem)
{
    // Sections for slots 1 to 6: a frequency of 50, a pan of 20000, an empty file name, Blank.wav
    // by name, a section of two lines, and an absolute path with frequency 250000 and pan -10000.
    const std::vector<std::vector<std::string>> sections = {
        {"tone.wav", "50", "//", "-1200"},
        {"tone.wav", "30000", "//", "20000"},
        {"", "30000", "//", "500"},
        {"Blank.wav", "22050", "//", "300"},
        {"tone.wav", "0"},
        {folder.file("tone.wav"), "250000", "//", "-10000"},
    };
    TestPattern pattern("slots");
    std::string song = "slots\r\n";
    // Every slot gets a "<*samN" header and its lines, CRLF-ended; slots 7 to 32 take Blank.wav at
    // 44100 with pan 0.
    for (int slot = 1; slot <= 32; ++slot) {
        const size_t i = static_cast<size_t>(slot - 1);
        song += "<*sam" + std::to_string(slot) + "\r\n";
        for (const std::string& line :
             i < sections.size() ? sections[i] : std::vector<std::string>{"Blank.wav", "44100", "//", "0"})
            song += line + "\r\n";
        // Only the six edge-case slots are played: SampleN sits on step N of column 6.
        if (i < sections.size())
            pattern.cells[{slot, 6}] = "Sample" + std::to_string(slot);
    }
    folder.write("slots.pat", test::patternText(pattern));
    folder.write("slots.sng", song);

    // The program opens slots.sng through its open handler, and its render is the reference the
    // command line must match.
    dialogs.openAnswers.push_back(folder.file("slots.sng"));
    s->BitBtn8Click();
    render("program.wav");
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();

    const Outcome result = run({"slots.sng", "cli.wav"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(folder.read("cli.wav") == folder.read("program.wav"));
}

// A "Blank.wav" with an empty data chunk is a plain WAV of no frames: a
// song whose slots name it opens in the program and renders the same in
// both, and no converted copy is made of it.  A slot file that gives no
// sound stops drumtide-render with the reason, as it stops the program's
// opening of the song.
TEST_F(CommandLine, AnEmptyBlankWaveIsASlotOfNoFrames)
{
    folder.write("Blank.wav", test::rawWav(WAVE_FORMAT_PCM, 1, 44100, 2, 16, {}));
    TestPattern pattern("blanks");
    pattern.cells[{1, 6}] = "Sample1";
    pattern.cells[{2, 6}] = "Sample2";
    folder.write("blanks.pat", test::patternText(pattern));
    std::string song = "blanks\r\n";
    // Slot 2 names Blank.wav by its absolute path and every other slot by the bare name, so both
    // forms are read.
    for (int slot = 1; slot <= 32; ++slot)
        song += "<*sam" + std::to_string(slot) + "\r\n" + (slot == 2 ? folder.file("Blank.wav") : "Blank.wav")
            + "\r\n44100\r\n//\r\n0\r\n";
    folder.write("blanks.sng", song);

    // Slot 2 holds tone.wav before opening, so the check below shows that opening the song
    // replaced it with Blank.wav.
    slot(2).SetFileName(folder.file("tone.wav"));
    dialogs.openAnswers.push_back(folder.file("blanks.sng"));
    s->BitBtn8Click();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(slot(2).FileName(), folder.file("Blank.wav"));
    render("program.wav");
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    const Outcome result = run({"blanks.sng", "cli.wav"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(folder.read("cli.wav") == folder.read("program.wav"));
    // Neither side may make a converted copy of the empty Blank.wav.
    EXPECT_FALSE(folder.exists("temp/converted"));

    folder.write("text.wav", "plain words");
    std::string refused = song;
    // The absolute path occurs only in slot 2's section, so only that slot is made to name
    // text.wav, a file of plain words.
    refused.replace(refused.find(folder.file("Blank.wav")), folder.file("Blank.wav").size(), "text.wav");
    folder.write("refused.sng", refused);
    const Outcome stopped = run({"refused.sng", "refused.wav"});
    EXPECT_NE(stopped.status, 0);
    EXPECT_NE(stopped.errors.find("Wave is invalid"), std::string::npos) << stopped.errors;
    // The failed render must not leave its output file behind.
    EXPECT_FALSE(folder.exists("refused.wav"));
}

TEST_F(CommandLine, APatternIsASongOfItself)
{
    // The program side loads pattern a and plays it as a one-entry play list, which is what a .pat
    // input must mean to the command line.
    s->LoadPattern("a");
    s->SongList.assignItems({"a"});
    render("pattern.wav");
    const Outcome result = run({"a.pat", "cli.wav"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(folder.read("cli.wav") == folder.read("pattern.wav"));
}

// --kit names a file from the current folder, as --help says, also when
// --workdir moves the working folder elsewhere.
TEST_F(CommandLine, ARelativeKitIsTheCurrentFoldersWhateverTheWorkingFolder)
{
    s->LoadPattern("a");
    s->SongList.assignItems({"a"});
    render("pattern.wav");
    // kits/mine.dxg lies in the current folder and work/ is a second working folder with a.pat,
    // Blank.wav, Panning.dat and temp; the kit path must resolve against the current folder even
    // with --workdir work, and cli.wav is written there too.
    std::filesystem::create_directories(folder.file("kits"));
    std::filesystem::copy_file(folder.file("power.dxg"), folder.file("kits/mine.dxg"));
    std::filesystem::create_directories(folder.file("work/temp"));
    for (const char* name : {"a.pat", "Blank.wav", "Panning.dat"})
        std::filesystem::copy_file(folder.file(name), folder.file(std::string("work/") + name));

    const Outcome result = run({"--workdir", "work", "--kit", "kits/mine.dxg", "work/a.pat", "cli.wav"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(folder.read("cli.wav") == folder.read("pattern.wav"));
}

TEST_F(CommandLine, ExportsAsTheProgramExportsThem)
{
    // The program writes song.wav, song.mid and a stems folder; the command line picks each output
    // from the extension of its output name or from --stems.
    saveSong();
    render("song.wav");
    dialogs.saveAnswers.push_back(folder.file("song.mid"));
    s->ExportMidiClick();
    std::filesystem::create_directory(folder.file("stems"));
    dialogs.folderAnswers.push_back(folder.file("stems"));
    s->ExportStemsClick();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();

    const Outcome midi = run({"song.sng", "cli.mid"});
    EXPECT_EQ(midi.status, 0) << midi.errors;
    EXPECT_TRUE(folder.read("cli.mid") == folder.read("song.mid"));

    const Outcome flac = run({"song.sng", "cli.flac"});
    EXPECT_EQ(flac.status, 0) << flac.errors;
    // FLAC is compared by decoded samples with the program's WAV render, not with a FLAC file of
    // its own.
    EXPECT_TRUE(test::readSoundFile(folder.file("cli.flac")).samples
                == test::readRendered(folder.file("song.wav")).samples);

    const Outcome stems = run({"--stems", "cli-stems", "song.sng"});
    EXPECT_EQ(stems.status, 0) << stems.errors;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("stems"))) {
        const std::string name = entry.path().filename().string();
        names.push_back(name);
        EXPECT_TRUE(folder.read("cli-stems/" + name) == folder.read("stems/" + name)) << name;
    }
    // The song's patterns fill five columns, 1, 2 and 6 in a and 3 and 4 in b, and five stem files
    // are expected.
    EXPECT_EQ(names.size(), 5u);
}

TEST_F(CommandLine, FailuresNameTheFile)
{
    saveSong();
    // A play list of "a" then "ghost", with no ghost.pat in the folder, so the failure must name
    // ghost.pat.
    std::string ghost = "a\r\nghost\r\n";
    for (int slot = 1; slot <= 32; ++slot)
        ghost += "<*sam" + std::to_string(slot) + "\r\nBlank.wav\r\n44100\r\n//\r\n0\r\n";
    folder.write("ghost.sng", ghost);
    // A folder where the output should go, so writing taken.wav must fail and the folder must
    // still be there afterwards.
    std::filesystem::create_directory(folder.file("taken.wav"));
    struct Case {
        QStringList arguments;
        std::string named;
    };
    // Each case pairs a command line with text its one-line message must contain; with no output
    // file the message must say "output".
    const Case cases[] = {
        {{"--kit", "nothere.dxg", "song.sng", "out.wav"}, "nothere.dxg"},
        {{"ghost.sng", "out.wav"}, "ghost.pat"},
        {{"song.sng", "taken.wav"}, "taken.wav"},
        {{"missing.sng", "out.wav"}, "missing.sng"},
        {{"song.sng"}, "output"},
    };
    for (const Case& c : cases) {
        const Outcome result = run(c.arguments);
        EXPECT_NE(result.status, 0) << c.named;
        EXPECT_TRUE(oneLine(result.errors)) << result.errors;
        EXPECT_NE(result.errors.find(c.named), std::string::npos) << result.errors;
    }
    EXPECT_FALSE(folder.exists("out.wav"));
    // No case may leave an output or a Temp.wav behind.
    EXPECT_FALSE(folder.exists("Temp.wav"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken.wav")));

    EXPECT_EQ(run({"--help"}).status, 0);
}

// A command line the renderer cannot act on: its one-line message, exit
// status 2, and nothing written in the working folder.  Some are found only
// once the input is read: a pattern outside the working folder, an empty
// play list and a start past its end; they are wrong command lines all the
// same.
TEST_F(CommandLine, UsageErrorsSayWhatIsWrong)
{
    // elsewhere/c.pat lies outside the working folder, empty.sng has slot sections but no
    // play-list lines, and a.txt has neither .sng nor .pat.
    std::filesystem::create_directory(folder.file("elsewhere"));
    folder.write("elsewhere/c.pat", folder.read("a.pat"));
    std::string empty;
    for (int slot = 1; slot <= 32; ++slot)
        empty += "<*sam" + std::to_string(slot) + "\r\nBlank.wav\r\n44100\r\n//\r\n0\r\n";
    folder.write("empty.sng", empty);
    folder.write("a.txt", "");
    // The messages name inputs by their canonical absolute path, so the expected texts are built
    // from the canonical folder, not from folder.path().
    const std::string here = std::filesystem::canonical(folder.path()).string();
    const struct {
        const char* what;
        QStringList arguments;
        std::string message;
    } cases[] = {
        {"--from not a number",
         {"--from", "two", "a.pat", "out.wav"},
         "drumtide-render: --from takes a play-list entry number from 1 on, not 'two'\n"},
        {"--from 0",
         {"--from", "0", "a.pat", "out.wav"},
         "drumtide-render: --from takes a play-list entry number from 1 on, not '0'\n"},
        {"--from negative",
         {"--from", "-3", "a.pat", "out.wav"},
         "drumtide-render: --from takes a play-list entry number from 1 on, not '-3'\n"},
        {"--from past the end",
         {"--from", "2", "a.pat", "out.wav"},
         "drumtide-render: --from 2 is past the end of the play list of " + here + "/a.pat (1 entries)\n"},
        {"--from without a value",
         {"a.pat", "out.wav", "--from"},
         "drumtide-render: --from needs a value; see --help\n"},
        {"--kit without a value", {"a.pat", "out.wav", "--kit"}, "drumtide-render: --kit needs a value; see --help\n"},
        {"--workdir without a value",
         {"a.pat", "out.wav", "--workdir"},
         "drumtide-render: --workdir needs a value; see --help\n"},
        {"--stems without a value", {"song.sng", "--stems"}, "drumtide-render: --stems needs a value; see --help\n"},
        {"--stems and an output",
         {"--stems", "dir", "song.sng", "out.wav"},
         "drumtide-render: --stems takes the folder, then only the input file; see --help\n"},
        {"--stems and no input",
         {"--stems", "dir"},
         "drumtide-render: --stems takes the folder, then only the input file; see --help\n"},
        {"unknown option",
         {"--speed", "2", "a.pat", "out.wav"},
         "drumtide-render: unknown option --speed; see --help\n"},
        {"no output", {"a.pat"}, "drumtide-render: an input and an output file are needed; see --help\n"},
        {"no files", {}, "drumtide-render: an input and an output file are needed; see --help\n"},
        {"wrong extension",
         {"a.txt", "out.wav"},
         "drumtide-render: the input " + here + "/a.txt is neither a song (.sng) nor a pattern (.pat)\n"},
        {"pattern outside the working folder",
         {"elsewhere/c.pat", "out.wav"},
         "drumtide-render: the pattern " + here + "/elsewhere/c.pat is not in the working folder " + here
             + " (use --workdir)\n"},
        {"empty play list",
         {"empty.sng", "out.wav"},
         "drumtide-render: the song " + here + "/empty.sng has an empty play list: nothing to render\n"},
    };
    // A snapshot before and after each run: equal sets mean no file was created, removed or
    // resized.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::set<std::string> before = contents();
        const Outcome result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.errors, c.message);
        EXPECT_TRUE(contents() == before) << "the working folder changed";
    }
}

} // namespace
} // namespace dt
