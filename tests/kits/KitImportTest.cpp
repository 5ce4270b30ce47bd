/*
 * Drives the import of other programs' kits (Hydrogen folders, drumkit.xml files, .h2drumkit
 * archives and SFZ files) through importKit, the kit maker and the command-line renderer, and
 * checks the sounds, names and report each gives. Sounds are compared as Heard pairs of name and
 * first sample; the kits written here hold steady sounds, so that value tells the sounds apart.
 * writeArchive packs a written kit folder into a gzip'd tar, so the archive path is tested on the
 * same files as the folder path. Damaged kits are listed as cases. Each is imported in a fresh
 * temporary folder and must throw EKitImportError with a message naming the file and, where known,
 * the line.
 */
#include "KitsToImport.h"
#include "ProgramTest.h"

#include "common/HandlerGuard.h"
#include "kits/KitDescription.h"
#include "kits/KitFile.h"
#include "kits/KitImport.h"
#include "kits/KitMaker.h"
#include "render/DrumNoteMap.h"
#include "sound/WaveCollection.h"
#include "tests/render/RenderRig.h"

#include <QProcess>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace dt {
namespace {

namespace fs = std::filesystem;
using test::kitName;

// The value of a steady sound's first sample.
int steadyValue(const TWave& wave)
{
    // Fewer than two bytes hold no 16-bit sample, so such a wave counts as 0.
    if (wave.Size() < 2)
        return 0;
    // Joins the first two bytes little-endian and reads them as signed 16-bit: bytes 0xE0, 0x2E
    // give 0x2EE0 = 12000, and bytes 0x18, 0xFC give 0xFC18 = -1000.
    return static_cast<int16_t>(wave.Data()[0] | (wave.Data()[1] << 8));
}

// A sound as a test hears it: its name in the kit and the value steadyValue reads from it.
struct Heard {
    std::string name;
    int value;
};

// Keeps the kit's order, so comparisons check order as well as content.
std::vector<Heard> soundsOf(const ImportedKit& kit)
{
    std::vector<Heard> sounds;
    for (const auto& sound : kit.sounds)
        sounds.push_back({sound.name, steadyValue(sound.wave)});
    return sounds;
}

// Lets EXPECT_EQ compare vectors of Heard element by element.
bool operator==(const Heard& a, const Heard& b)
{
    return a.name == b.name && a.value == b.value;
}

// Prints a Heard as name=value, for example Kick=12000, in failure messages.
std::ostream& operator<<(std::ostream& out, const Heard& h)
{
    return out << h.name << "=" << h.value;
}

// Packs folder's files into a gzip'd tar archive under `top/`.
void writeArchive(const std::string& archivePath, const std::string& folder, const std::string& top)
{
    // The filter and the format are set before the archive is opened for writing, as libarchive
    // requires.
    archive* out = archive_write_new();
    archive_write_add_filter_gzip(out);
    archive_write_set_format_pax_restricted(out);
    archive_write_open_filename(out, archivePath.c_str());
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Only regular files become entries; folders appear only inside the entries' paths.
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Reads the whole file into memory, because the header must carry the size before the data
        // is written.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        archive_entry* header = archive_entry_new();
        // The entry path is top followed by the file's path relative to folder, with forward
        // slashes, so top needs its own trailing slash: with "Test Kit/" the file hk/hat.wav
        // becomes Test Kit/hat.wav, and with "" it sits at the archive's root.
        archive_entry_set_pathname(header, (top + fs::relative(entry.path(), folder).generic_string()).c_str());
        archive_entry_set_size(header, static_cast<la_int64_t>(bytes.size()));
        archive_entry_set_filetype(header, AE_IFREG);
        archive_entry_set_perm(header, 0644);
        archive_write_header(out, header);
        archive_write_data(out, bytes.data(), bytes.size());
        archive_entry_free(header);
    }
    // Closing finishes the archive on disk before the writer is freed.
    archive_write_close(out);
    archive_write_free(out);
}

class KitImport : public test::ProgramTest {
protected:
    // The kit-maker form of the program under test, taken in SetUp.
    TMakit* maker = nullptr;

    void SetUp() override
    {
        // The base set-up runs first, because it makes the program whose form is taken next.
        ProgramTest::SetUp();
        maker = program.forms.Makit;
    }
};

// The sounds each Hydrogen import of the written kit must give, in order: "Snare dru2" is "Snare
// drum, other" cut to ten characters and changed so that it differs from "Snare drum", which is
// itself cut from a longer name.
const std::vector<Heard> kHydrogenSounds = {{"Kick", 12000}, {"Snare drum", 9000}, {"Snare dru2", 7000}, {"Hat", 5000}};

// The kit's folder, its drumkit.xml and the kit packed as .h2drumkit give
// the same kit: each instrument's full-velocity layer, names cut and made
// unique.
TEST_F(KitImport, AHydrogenKitGivesEachInstrumentItsFullVelocityLayer)
{
    // The same files serve as a folder, as that folder's drumkit.xml and, packed under "Test
    // Kit/", as an archive.
    test::writeHydrogenKit(folder.file("hk"));
    writeArchive(folder.file("packed.h2drumkit"), folder.file("hk"), "Test Kit/");
    for (const std::string given : {"hk", "hk/drumkit.xml", "packed.h2drumkit"}) {
        const ImportedKit kit = importKit(folder.file(given));
        // All three forms must agree on sounds, name and report; the streamed tag names the form
        // that failed.
        EXPECT_EQ(soundsOf(kit), kHydrogenSounds) << given;
        EXPECT_EQ(kit.name, "Test Kit") << given;
        EXPECT_EQ(importReport(kit),
                  "Names changed to the ten characters a kit name holds, each unlike the others:\n"
                  "Snare drum of great renown -> Snare drum\n"
                  "Snare drum, other -> Snare dru2\n"
                  "\n"
                  "Left out of the kit: 3 velocity layers or components (a kit holds one sound per instrument),"
                  " 1 instrument without a sample.")
            << given;
    }
    // No pass, including the archive one, may leave an unpacked kit under temp/kits.
    EXPECT_FALSE(fs::exists(folder.file("temp/kits"))) << "without a working folder nothing is left behind";
}

// A name with characters a kit name cannot hold is listed as the kit had
// it, each such character shown by its code.
TEST_F(KitImport, ANameAKitCannotHoldIsListedAsTheKitHadIt)
{
    test::writeSteadySound(folder.file("k/a.wav"), 100);
    test::writeText(folder.file("k/drumkit.xml"),
                    "<drumkit_info><instrumentList><instrument><name>Bombo \u00f1"
                    "\u30c9</name><filename>a.wav</filename></instrument>"
                    "</instrumentList></drumkit_info>");
    const ImportedKit kit = importKit(folder.file("k"));
    ASSERT_EQ(kit.sounds.size(), 1u);
    EXPECT_EQ(kit.sounds[0].name, "Bombo \xf1?");
    // The report shows the name as the kit had it, with the character that could not be kept
    // written as its code point <U+30C9>.
    EXPECT_EQ(importReport(kit),
              "Names changed to the ten characters a kit name holds, each unlike the others:\n"
              "Bombo \xf1<U+30C9> -> Bombo \xf1?");
}

TEST_F(KitImport, AnSfzKitGivesEachDrumKeyCoveredAtFullVelocity)
{
    test::writeSfzKit(folder.file("sfz"));
    // An SFZ kit is named after the file's stem: kit from kit.sfz.
    const ImportedKit kit = importKit(folder.file("sfz/kit.sfz"));
    // Sounds take the General MIDI names of the drum keys covered, and two keys can share one
    // value, 9000 here.
    EXPECT_EQ(soundsOf(kit), (std::vector<Heard>{{"Kick", 12000}, {"Side Stick", 9000}, {"Snare", 9000}}));
    EXPECT_EQ(kit.name, "kit");
    EXPECT_EQ(importReport(kit),
              "Left out of the kit: 2 opcodes a kit cannot hold (envelopes, round robin, filters and the like),"
              " 1 key that would play its region's sample transposed (the sample's own pitch is kept).");
}

// Each General MIDI drum's kit name fits a kit and leads the MIDI export
// back to its key.
TEST(GeneralMidiDrums, KitNamesFitAndExportToTheirOwnKeys)
{
    std::set<std::string> names;
    // Walks every note from the first to the last General MIDI drum; each note must have an entry
    // naming that same note.
    for (int note = kFirstGeneralMidiDrum; note <= kLastGeneralMidiDrum; ++note) {
        const GeneralMidiDrum* drum = generalMidiDrum(note);
        ASSERT_NE(drum, nullptr) << note;
        EXPECT_EQ(drum->note, note);
        // A kit name holds at most ten characters.
        EXPECT_LE(std::string(drum->kitName).size(), 10u) << drum->kitName;
        // insert returns false as its second member when the name is already in the set, so a
        // duplicate kit name fails.
        EXPECT_TRUE(names.insert(drum->kitName).second) << drum->kitName;
        // Both the short kit name and the full drum name must lead back to the same note.
        EXPECT_EQ(drumNoteForName(drum->kitName), note) << drum->kitName;
        EXPECT_EQ(drumNoteForName(drum->name), note) << drum->name;
    }
    // 34 and 82 lie just outside the range 35 to 81 that the refusal messages state, and they have
    // no drum.
    EXPECT_EQ(generalMidiDrum(34), nullptr);
    EXPECT_EQ(generalMidiDrum(82), nullptr);
}

// One refused kit: the files written into a fresh folder, the file handed to importKit, and the
// message expected.
struct Damaged {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files; // name in the kit folder, text
    std::string kit;                                        // the path imported, in the kit folder
    std::string message;                                    // after "<kit folder>/"
};

std::string hydrogenKit(const std::string& instruments)
{
    return "<drumkit_info>\n<name>k</name>\n<instrumentList>\n" + instruments + "</instrumentList>\n</drumkit_info>\n";
}

// Makes count instruments, I0, I1 and so on, one per line, all playing a.wav.
std::string manyInstruments(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<instrument><name>I" + std::to_string(i) + "</name><filename>a.wav</filename></instrument>\n";
    return text;
}

TEST_F(KitImport, BadKitsAreRefusedNamingTheFileAndLine)
{
    const std::vector<unsigned char> blank = test::blankWav();
    // A valid wave's bytes, written as a.wav where a case needs a sample that loads.
    const std::string wav(blank.begin(), blank.end());
    const Damaged cases[] = {
        {"an SFZ with no region",
         {{"k.sfz", "<control> default_path=x/\n"}},
         "k.sfz",
         "k.sfz: it holds no <region> with a sample"},
        {"a region without a sample",
         {{"k.sfz", "<group> lovel=1\n<region> key=36\n"}},
         "k.sfz",
         "k.sfz, line 2: the <region> has no sample"},
        {"a missing sample",
         {{"k.sfz", "// kit\n<region> key=36 sample=gone.wav\n"}},
         "k.sfz",
         "k.sfz, line 2: the sample gone.wav is missing"},
        {"a path out of the folder",
         {{"k.sfz", "<region> key=36 sample=../../power.dxg\n"}},
         "k.sfz",
         "k.sfz, line 1: the sample ../../power.dxg lies outside the kit's folder"},
        {"a path from the root",
         {{"k.sfz", "<region> key=36 sample=/etc/passwd\n"}},
         "k.sfz",
         "k.sfz, line 1: the sample /etc/passwd lies outside the kit's folder"},
        {"a folder that leads out",
         {{"k.sfz", "<control> default_path=..\\\n<region> key=36 sample=a.wav\n"}},
         "k.sfz",
         "k.sfz, line 2: the sample ../a.wav lies outside the kit's folder"},
        {"a key that is none",
         {{"k.sfz", "<region>\nkey=zz sample=a.wav\n"}, {"a.wav", wav}},
         "k.sfz",
         "k.sfz, line 2: key=zz is not a number from 0 to 127"},
        {"no drum key",
         {{"k.sfz", "<region> key=100 sample=a.wav\n"}, {"a.wav", wav}},
         "k.sfz",
         "k.sfz: no region covers a General MIDI drum key (35 to 81) at velocity 127"},
        {"a sample that is no sound",
         {{"k.sfz", "<region> key=36 sample=a.wav\n"}, {"a.wav", "words"}},
         "k.sfz",
         "k.sfz, line 1: the sample <folder>/a.wav: Wave is invalid"},
        {"damaged XML",
         {{"drumkit.xml", "<drumkit_info>\n<name>k</name>\n<instrumentList>\n<instrument>\n"}},
         "drumkit.xml",
         "drumkit.xml, line 5: Premature end of document."},
        {"XML of another kind",
         {{"drumkit.xml", "<song/>\n"}},
         "drumkit.xml",
         "drumkit.xml, line 1: it is not a Hydrogen drum kit (no <drumkit_info>)"},
        {"a missing layer sample",
         {{"drumkit.xml",
           hydrogenKit("<instrument><name>A</name>\n<layer>\n<filename>gone.flac</filename></layer></instrument>\n")}},
         "drumkit.xml",
         "drumkit.xml, line 6: the sample gone.flac is missing"},
        {"no instrument with a sample",
         {{"drumkit.xml", hydrogenKit("<instrument><name>A</name></instrument>\n")}},
         "drumkit.xml",
         "drumkit.xml: no instrument of the kit has a sample"},
        {"more sounds than a kit holds",
         {{"drumkit.xml", hydrogenKit(manyInstruments(101))}, {"a.wav", wav}},
         "drumkit.xml",
         "drumkit.xml: the kit has 101 sounds, more than the 100 a kit holds"},
        {"an archive that is none",
         {{"k.h2drumkit", "not an archive at all, just words"}},
         "k.h2drumkit",
         "k.h2drumkit: cannot be read as an archive: Unrecognized archive format"},
        {"an empty archive",
         {{"k.h2drumkit", ""}},
         "k.h2drumkit",
         "k.h2drumkit: cannot be read as an archive: Unrecognized archive format"},
        {"an archive without a kit",
         {{"k.h2drumkit", ""}},
         "k.h2drumkit",
         "k.h2drumkit: the archive holds no drumkit.xml"},
    };
    // Each case gets its own TempFolder, so no case sees another case's files.
    for (const Damaged& c : cases) {
        test::TempFolder kit;
        for (const auto& [name, text] : c.files)
            kit.write(name, text);
        // The empty k.h2drumkit written for this case is replaced by a real archive holding only
        // a.wav at its root. It then reads as an archive but has no drumkit.xml.
        if (std::string(c.what) == "an archive without a kit") {
            test::writeSteadySound(kit.file("inside/a.wav"), 100);
            writeArchive(kit.file("k.h2drumkit"), kit.file("inside"), "");
        }
        // Every message begins with the kit folder's full path.
        std::string expected = kit.path() + "/" + c.message;
        // Replaces the 8-character placeholder <folder> with the kit folder's path, as in the wave
        // error for <folder>/a.wav.
        if (const auto at = expected.find("<folder>"); at != std::string::npos)
            expected.replace(at, 8, kit.path());
        try {
            importKit(kit.file(c.kit));
            // Reaching this line means nothing was thrown; an exception of another type escapes
            // and fails the test.
            ADD_FAILURE() << c.what << ": imported";
        } catch (const EKitImportError& refused) {
            EXPECT_EQ(std::string(refused.what()), expected) << c.what;
        }
    }
}

TEST_F(KitImport, ACutShortArchiveIsRefused)
{
    test::writeHydrogenKit(folder.file("hk"));
    writeArchive(folder.file("whole.h2drumkit"), folder.file("hk"), "Test Kit/");
    const std::string bytes = folder.read("whole.h2drumkit");
    // Keeping only the first half of the bytes cuts the gzip stream partway through.
    folder.write("cut.h2drumkit", bytes.substr(0, bytes.size() / 2));
    try {
        importKit(folder.file("cut.h2drumkit"));
        ADD_FAILURE() << "imported";
    } catch (const EKitImportError& refused) {
        // Only the start of the message is fixed, because the reason that follows comes from
        // libarchive. rfind from position 0 returns 0 exactly when the message starts with the
        // path and that prefix.
        EXPECT_EQ(
            std::string(refused.what()).rfind(folder.file("cut.h2drumkit") + ": cannot be read as an archive: ", 0), 0u)
            << refused.what();
    }
}

// "Import kit..." replaces the rows with the kit's; the save proposes the
// kit's name, and the saved kit loads with "Drum Kit Library".  A kit that
// cannot be imported leaves the rows as they were.
TEST_F(KitImport, TheKitMakerImportsAKitAndSavesIt)
{
    test::writeHydrogenKit(folder.file("hk"));
    writeArchive(folder.file("packed.h2drumkit"), folder.file("hk"), "Test Kit/");
    folder.write("bad.sfz", std::string("<region> key=36 sample=gone.wav\n"));
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    // Renames the first row, so that an import which touched the rows would show.
    maker->Rows[0]->name.setText("Mine");

    dialogs.openAnswers.push_back(folder.file("bad.sfz"));
    // bad.sfz names a missing sample; guarded shows the error and returns false.
    EXPECT_FALSE(guarded(dialogs, [&] { maker->ToolButton9Click(); }));
    EXPECT_EQ(dialogs.lastError(), folder.file("bad.sfz") + ", line 1: the sample gone.wav is missing");
    // After the failed import the 16 rows, the renamed row and the list's 17 waves are all as they
    // were.
    ASSERT_EQ(maker->Rows.size(), 16u);
    EXPECT_EQ(maker->Rows[0]->name.text(), "Mine");
    EXPECT_EQ(maker->DXWaveList1.Items().Count(), 17);

    dialogs.openAnswers.push_back(folder.file("packed.h2drumkit"));
    // The archive imports, and its four sounds replace the 16 rows.
    ASSERT_TRUE(guarded(dialogs, [&] { maker->ToolButton9Click(); })) << dialogs.lastError();
    std::vector<std::string> rows;
    for (const auto& row : maker->Rows)
        rows.push_back(row->name.text());
    EXPECT_EQ(rows, (std::vector<std::string>{"Kick", "Snare drum", "Snare dru2", "Hat"}));
    // The report shown after the import holds the renaming lines.
    EXPECT_NE(dialogs.messages.back().text.find("Snare drum, other -> Snare dru2"), std::string::npos);
    // The archive is unpacked under temp/kits, in a folder named after its stem, packed.
    EXPECT_TRUE(folder.exists("temp/kits/packed/kick-hard.flac")) << "the kit maker's players open the samples";
    // SamplePaths counts from 1: entry 4 belongs to the fourth row, Hat.
    EXPECT_EQ(maker->SamplePaths[4], folder.file("temp/kits/packed/hat.wav")) << "\"Listern\" plays the row's sample";

    // The same archive again, now missing a sample: the samples the rows
    // play stay.
    fs::remove(folder.file("hk/hat.wav"));
    // With hat.wav gone, the archive no longer holds a sample its kit file names, so this import
    // fails.
    writeArchive(folder.file("packed.h2drumkit"), folder.file("hk"), "Test Kit/");
    dialogs.openAnswers.push_back(folder.file("packed.h2drumkit"));
    EXPECT_FALSE(guarded(dialogs, [&] { maker->ToolButton9Click(); }));
    EXPECT_EQ(maker->Rows.size(), 4u);
    // The samples unpacked before, which the four rows still play, survive the failed import.
    EXPECT_TRUE(folder.exists("temp/kits/packed/hat.wav")) << "a failed import keeps the samples in use";
    // No side folder from the half-finished unpacking remains.
    EXPECT_FALSE(folder.exists("temp/kits/packed.unpacking"));

    dialogs.saveAnswers.push_back(folder.file("imported.dxg"));
    maker->Save_libraryClick();
    ASSERT_FALSE(dialogs.saveRequests.empty());
    // The save request's folder field holds the proposed file: the kit's name plus .dxg, in the
    // working folder.
    EXPECT_EQ(dialogs.saveRequests.back().folder, folder.file("Test Kit.dxg")) << "the save proposes the kit's name";
    ASSERT_TRUE(folder.exists("imported.dxg")) << dialogs.lastError();

    dialogs.openAnswers.push_back(folder.file("imported.dxg"));
    // Loads the saved kit into the main window through its Drum Kit Library handler.
    ASSERT_TRUE(guarded(dialogs, [&] { s->SoundLibrary1Click(); })) << dialogs.lastError();
    // KitLastIndex 4 means four sounds, held as entries 1 to 4.
    ASSERT_EQ(s->KitLastIndex, 4);
    for (int i = 1; i <= 4; ++i) {
        // Combo and wave-list entries start at 1 while kHydrogenSounds starts at 0, hence i - 1.
        // Each sound keeps its name, as kitName shows it, and its steady value.
        EXPECT_EQ(s->ComboBox1.item(i), kitName(kHydrogenSounds[static_cast<size_t>(i - 1)].name));
        EXPECT_EQ(steadyValue(s->DXWaveList1.Items().Items(i).Wave()),
                  kHydrogenSounds[static_cast<size_t>(i - 1)].value);
    }
}

// drumtide-render --kit takes the kits the kit maker imports, and renders
// with them as with the .dxg the import saves.
TEST_F(KitImport, TheRendererTakesAKitOfAnotherProgram)
{
    test::writeSfzKit(folder.file("sfz"));
    test::TestPattern beat("beat");
    // Eight steps on channel 1 alternate Kick on odd steps with Snare on even ones.
    for (int step = 1; step <= 8; ++step)
        beat.cells[{step, 1}] = test::cell(step % 2 ? "Kick" : "Snare");
    folder.write("beat.pat", test::patternText(beat));
    TWaveCollection imported;
    // Converts the SFZ kit to a .dxg outside the renderer; the .dxg is the second kit rendered.
    loadAnyKitFile(folder.file("sfz/kit.sfz"), imported);
    saveKitFile(folder.file("imported.dxg"), imported);

    // Runs the renderer in the working folder, so relative kit and pattern paths resolve there. It
    // must end within 120 seconds with exit code 0; otherwise its standard error is shown.
    auto render = [&](const std::string& kit, const std::string& out) {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(folder.path()));
        process.start(QStringLiteral(DRUMTIDE_RENDER_CLI),
                      {"--kit", QString::fromStdString(kit), "beat.pat", QString::fromStdString(out)});
        EXPECT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    render("sfz/kit.sfz", "sfz.wav");
    render("imported.dxg", "dxg.wav");
    render("power.dxg", "power.wav");
    ASSERT_TRUE(folder.exists("sfz.wav"));
    // Rendering the SFZ directly and rendering its saved .dxg must give byte-identical wave files.
    EXPECT_TRUE(folder.read("sfz.wav") == folder.read("dxg.wav"));
    // A different kit must give different bytes, so the output depends on --kit.
    EXPECT_FALSE(folder.read("sfz.wav") == folder.read("power.wav")) << "the kit given is the one heard";
}

} // namespace
} // namespace dt
