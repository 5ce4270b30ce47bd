/*
 * Tests that the music model reads and writes pattern files byte for byte like patternfile::write,
 * which works from a grid, and like the program's own loading and saving. Each PatternCase is
 * built two ways: fillGrid lays its edits on a GridModel shaped like the main window's grid, and
 * modelOf puts the same edits into a music::Pattern. Both writers' CRLF-joined lines must then
 * agree. Further tests read the bytes back under three line ends and compare them with loading and
 * saving through the program fixture. They also require damaged files to throw the same exception
 * type and message as loading and play-list building, while keeping what came before the bad line.
 */
#include "Expect.h"
#include "MusicRig.h"
#include "ProgramTest.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/GridModel.h"
#include "library/PatternFile.h"
#include "music/PatternFormat.h"
#include "render/RenderPlan.h"
#include "sound/Wave.h"

#include <gtest/gtest.h>

#include <optional>

namespace dt {
namespace {

using music::Cell;
using music::Pattern;
using test::kitName;

// A kit cell at a level: the digit between the brackets.
std::string atLevel(const std::string& bare, char level)
{
    // Index 11 is the level position in kitName's text, as the "Snare     [x]" case below shows.
    // The text must therefore hold at least 12 characters.
    std::string text = kitName(bare);
    text[11] = level;
    return text;
}

// One text of the grid, and the typed cell the model is given for it
// (when absent, the model takes the text apart itself).
struct GridEdit {
    // Row 0 is the header, row 1 the channel names, and row r from 2 up is step r - 1. Column 0
    // holds the step labels and columns 1 to 6 the channels.
    int column;
    int row;
    std::string text;
    // Only modelOf uses this; when set, the model gets this cell instead of parsing the text. The
    // writer's bytes must come out the same either way.
    std::optional<Cell> typed;
};

struct PatternCase {
    const char* what;
    int length = 16;
    int time = 4;
    std::vector<GridEdit> edits;
    int tempo = 60;
    int loops = 1;
    // There are 32 slots, each Blank.wav at 44100. Their pan is dropped by slotLinesOf, because
    // pattern files store none.
    std::vector<SlotRecord> sampleSlots = std::vector<SlotRecord>(32, SlotRecord{"Blank.wav", 44100, 0});
};

std::string label(int step, int time)
{
    // Step 5 at time 4 gives k = 0 and the label "5:0*", and step 6 gives "6:1". The star marks
    // the first step of each bar.
    const int k = (step - 1) % time;
    return std::to_string(step) + ":" + std::to_string(k) + (k == 0 ? "*" : "");
}

// The main window's grid after start-up and the time/bar choice, with the
// case's texts, as today's pattern writer takes it.
void fillGrid(GridModel& grid, const PatternCase& c)
{
    // The 67 rows are the header, the channel row, 64 steps and one row past them.
    grid.setRowCount(67);
    // The start-up header and the 16 labels at time 4 go in before the case's length and time. For
    // a shorter case, rows past its length therefore keep the start-up labels.
    const std::vector<std::string> header = {"", "Length:", "16", "Time:", "4", "", ""};
    for (int column = 0; column < 7; ++column)
        grid.setCell(column, 0, header[static_cast<size_t>(column)]);
    for (int step = 1; step <= 16; ++step)
        grid.setCell(0, step + 1, label(step, 4));
    grid.setCell(2, 0, std::to_string(c.length));
    grid.setCell(4, 0, std::to_string(c.time));
    for (int step = 1; step <= c.length; ++step)
        grid.setCell(0, step + 1, label(step, c.time));
    // The channel names are written before the edits so that a case can overwrite them.
    for (int channel = 1; channel <= 6; ++channel)
        grid.setCell(channel, 1, "Channel:" + std::to_string(channel));
    // Edits come last, so they can replace header cells, labels and channel names as well as step
    // cells.
    for (const GridEdit& edit : c.edits)
        grid.setCell(edit.column, edit.row, edit.text);
}

Pattern modelOf(const PatternCase& c)
{
    Pattern pattern;
    pattern.setLengthAndTime(c.length, c.time);
    pattern.setTempo(c.tempo);
    pattern.setLoops(c.loops);
    for (const GridEdit& edit : c.edits) {
        // Grid coordinates are mapped to the model's calls: row 0 goes to the header and row 1 to
        // the channel names. Column 0 of a later row goes to step row - 1's label, and any other
        // cell goes to step row - 1 in that channel.
        if (edit.row == 0)
            pattern.setHeaderText(edit.column, edit.text);
        else if (edit.row == 1)
            pattern.setChannelText(edit.column, edit.text);
        else if (edit.column == 0)
            pattern.setStepLabel(edit.row - 1, edit.text);
        else
            pattern.setCell(edit.row - 1, edit.column, edit.typed ? *edit.typed : Cell::fromText(edit.text));
    }
    return pattern;
}

std::vector<music::SlotLine> slotLinesOf(const std::vector<SlotRecord>& records)
{
    std::vector<music::SlotLine> lines;
    for (const SlotRecord& record : records)
        lines.push_back({record.fileName, record.frequency, std::nullopt});
    return lines;
}

std::vector<PatternCase> patternCases()
{
    std::vector<PatternCase> cases;
    // The header's first cell holds the pattern's name.
    cases.push_back({"the start-up pattern, named", 16, 4, {{0, 0, "a", {}}}});
    // Some kit cells are given typed and some are left for parsing. Row 17 is step 16, the last
    // step of a 16-step pattern.
    cases.push_back({"kit cells at every level, 0 included",
                     16,
                     4,
                     {{0, 0, "levels", {}},
                      {1, 2, kitName("Kick"), Cell::kit(kitName("Kick"))},
                      {2, 3, atLevel("Snare", '3'), Cell::kit(kitName("Snare"), '3')},
                      {3, 4, atLevel("Clap", '9'), {}},
                      {6, 5, atLevel("ClsHiat", '0'), Cell::kit(kitName("ClsHiat"), '0')},
                      {1, 17, atLevel("Short Kick", '1'), {}}},
                     72,
                     4});
    // Only Sample1 to Sample32, spelled exactly, name a slot. Sample33, Sample0, the leading-zero
    // form and lowercase stay plain text.
    cases.push_back({"sample cells and texts that name no slot",
                     8,
                     4,
                     {{0, 0, "sampleSlots", {}},
                      {1, 2, "Sample1", Cell::slot(1)},
                      {2, 2, "Sample32", Cell::slot(32)},
                      {3, 2, "Sample33", {}},
                      {4, 2, "Sample0", {}},
                      {5, 2, "Sample07", {}},
                      {6, 2, "sample3", {}}}});
    cases.push_back({"texts that name no instrument",
                     16,
                     4,
                     {{0, 0, "odd", {}},
                      {1, 2, kitName("Gong"), {}},
                      {2, 2, "hello", {}},
                      {3, 2, atLevel("Snare", 'x'), {}},
                      {4, 2, "ABCDEFGHIJK", {}},
                      {5, 2, "  ", {}},
                      {6, 2, "%%%", {}},
                      {1, 3, "//", {}},
                      {2, 3, "Snare     [3] and more", {}}}});
    // Row 18 is step 17, one row past a 16-step pattern, which the file still holds. Row 40 lies
    // beyond every row that a 16-step file holds.
    cases.push_back({"the row past the length, and rows a file does not hold",
                     16,
                     4,
                     {{0, 0, "past", {}},
                      {0, 18, "leftover", {}},
                      {1, 18, kitName("Kick"), {}},
                      {6, 18, "Sample9", {}},
                      {3, 40, kitName("Ride"), {}}}});
    // Every channel cell from row 2 to 66 gets a slot by (row × 6 + channel) % 32 + 1; row 2,
    // channel 1 gives 13 % 32 + 1 = 14, so "Sample14".
    PatternCase full{"64 steps, every cell", 64, 16, {{0, 0, "full", {}}}, 140, 9};
    for (int row = 2; row <= 66; ++row)
        for (int channel = 1; channel <= 6; ++channel)
            full.edits.push_back({channel, row, "Sample" + std::to_string((row * 6 + channel) % 32 + 1), {}});
    cases.push_back(full);
    cases.push_back({"3 | 3 with texts in the header and the channel row",
                     3,
                     3,
                     {{0, 0, "three", {}}, {5, 0, "x", {}}, {6, 0, "y", {}}, {0, 1, "c0", {}}, {3, 1, "drums", {}}},
                     5,
                     1});
    // These slot records have a backslash path, a non-ASCII name, and frequencies of 0 and -1. All
    // must be written back exactly as given.
    PatternCase sampleSlots{"7 | 4 with sample files", 7, 4, {{0, 0, "with sampleSlots", {}}}, 33, 2};
    sampleSlots.sampleSlots[0] = {"/home/ann/Drumtide/kick.wav", 22050, 0};
    sampleSlots.sampleSlots[4] = {"C:\\old\\Blank.wav", 0, 0};
    sampleSlots.sampleSlots[31] = {"/tmp/é.wav", -1, 0};
    cases.push_back(sampleSlots);
    return cases;
}

TEST(PatternFormat, WritesTheBytesOfTodaysWriter)
{
    for (const PatternCase& c : patternCases()) {
        SCOPED_TRACE(c.what);
        GridModel grid(7, 67);
        fillGrid(grid, c);
        // Both outputs are joined with CRLF, so the comparison is over whole file bytes.
        const std::string today = joinLinesCrLf(patternfile::write(grid, c.length, c.tempo, c.loops, c.sampleSlots));
        const std::string model = joinLinesCrLf(music::patternFileLines(modelOf(c), slotLinesOf(c.sampleSlots)));
        EXPECT_EQ(model, today);
    }
}

TEST(PatternFormat, ReadingAndWritingKeepsTheBytesWhateverTheLineEnds)
{
    for (const PatternCase& c : patternCases()) {
        SCOPED_TRACE(c.what);
        GridModel grid(7, 67);
        fillGrid(grid, c);
        const std::string bytes = joinLinesCrLf(patternfile::write(grid, c.length, c.tempo, c.loops, c.sampleSlots));
        // The reader must accept CRLF, LF and CR ends alike. Writing back always joins with CRLF,
        // so the result must equal the original bytes in every case.
        for (const char* end : {"\r\n", "\n", "\r"}) {
            music::PatternFile read;
            music::readPatternFile(splitLines(test::withLineEnds(bytes, end)), read);
            EXPECT_EQ(joinLinesCrLf(music::patternFileLines(read.pattern, read.sampleSlots)), bytes)
                << "line end " << static_cast<int>(end[0]) << " " << end[1];
            EXPECT_EQ(read.pattern.length(), c.length);
            EXPECT_EQ(read.pattern.tempo(), c.tempo);
            EXPECT_EQ(read.pattern.loops(), c.loops);
            // All 32 slots come back whatever the case's content.
            EXPECT_EQ(read.sampleSlots.size(), 32u);
        }
    }
}

TEST(PatternFormat, CellsAreReadAsWhatTheyAre)
{
    const struct {
        std::string text;
        Cell::Kind kind;
        std::string instrument;
        char level;
        int slot;
    } cases[] = {
        {"", Cell::Kind::Empty, "", ' ', 0},
        {kitName("Snare"), Cell::Kind::Kit, kitName("Snare"), ' ', 0},
        {atLevel("Snare", '0'), Cell::Kind::Kit, kitName("Snare"), '0', 0},
        {atLevel("Short Kick", '9'), Cell::Kind::Kit, kitName("Short Kick"), '9', 0},
        {kitName("Gong"), Cell::Kind::Kit, kitName("Gong"), ' ', 0}, // which kit has it is the kit's to say
        {"Sample1", Cell::Kind::Slot, "", ' ', 1},
        {"Sample32", Cell::Kind::Slot, "", ' ', 32},
        {"Sample33", Cell::Kind::Text, "Sample33", ' ', 0},
        {"Sample07", Cell::Kind::Text, "Sample07", ' ', 0},
        {"sample3", Cell::Kind::Text, "sample3", ' ', 0},
        {atLevel("Snare", 'x'), Cell::Kind::Text, atLevel("Snare", 'x'), ' ', 0},
        {"ABCDEFGHIJK", Cell::Kind::Text, "ABCDEFGHIJK", ' ', 0},
    };
    for (const auto& c : cases) {
        // Per the table, "" is Empty. A bracketed kit text with a digit or blank level is Kit even
        // for an unknown instrument, and "Sample1" to "Sample32" are Slot. Anything else is Text,
        // whose instrument() is the whole text.
        const Cell cell = Cell::fromText(c.text);
        EXPECT_EQ(cell.kind(), c.kind) << "\"" << c.text << "\"";
        EXPECT_EQ(cell.text(), c.text);
        if (c.kind == Cell::Kind::Kit || c.kind == Cell::Kind::Text) {
            // A Kit cell's instrument is the text without its level: the Snare text at level '0'
            // gives the bare Snare kit text.
            EXPECT_EQ(cell.instrument(), c.instrument) << "\"" << c.text << "\"";
        }
        if (c.kind == Cell::Kind::Kit) {
            EXPECT_EQ(cell.levelDigit(), c.level) << "\"" << c.text << "\"";
        }
        // slotNumber is 0 for every cell that is not a slot.
        EXPECT_EQ(cell.slotNumber(), c.slot) << "\"" << c.text << "\"";
    }
}

class PatternFormatAndProgram : public test::ProgramTest {
protected:
    // tone.wav is a blank wave that the damage tests place in a slot as a real file.
    void prepareFolder() override { folder.write("tone.wav", test::blankWav()); }

    // The name is added to SongList and selected, then the mouse-down handler is raised; the tests
    // use this to load that pattern's .pat file.
    void load(const std::string& pattern)
    {
        s->SongList.add(pattern);
        s->SongList.setItemIndex(s->SongList.indexOf(pattern));
        s->SongListMouseDown();
    }
    // The name goes in Edit2 before BitBtn6 is clicked, and the saved file is then read back from
    // the folder as lines.
    std::vector<std::string> savedLines(const std::string& pattern)
    {
        s->Edit2.setText(pattern);
        s->BitBtn6Click();
        return readLines(folder.file(pattern + ".pat"));
    }
    void write(const std::string& file, const std::vector<std::string>& lines)
    {
        // Files are always written with CRLF ends.
        folder.write(file, joinLinesCrLf(lines));
    }
};

// Values the controls keep to their ranges, and texts the grid keeps as
// they are: loading and saving in the program gives what reading and
// writing the model gives.
TEST_F(PatternFormatAndProgram, ReadingAndWritingIsLoadingAndSaving)
{
    // The baseline file holds a level-0 kit cell and a free text cell.
    s->StringGrid1.setCell(1, 2, atLevel("Snare", '0'));
    s->StringGrid1.setCell(2, 5, "nothing at all");
    const auto good = savedLines("p");
    const struct {
        const char* what;
        size_t line;
        const char* text;
    } cases[] = {
        {"as saved", 0, "p"},
        {"tempo past the knob's top", 133, "200"},
        {"tempo below its bottom", 133, "2"},
        {"tempo with a leading zero", 133, "060"},
        {"no loops", 134, "0"},
        {"loops below zero", 134, "-3"},
        {"length spelled with a zero", 2, "016"},
        {"length spelled in hex", 2, "$10"},
        {"a label of another time", 5 * 7, "9:0*"},
        {"the header's empty cells", 6, "x"},
        {"a level that is no digit", 7 * 3 + 3, "Snare     [x]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = good;
        lines[c.line] = c.text;
        write("p.pat", lines);
        load("p");
        // The file is saved again under the name already in Edit2, overwriting p.pat with whatever
        // the controls kept.
        s->BitBtn6Click();
        const std::string program = folder.read("p.pat");

        music::PatternFile read;
        music::readPatternFile(lines, read);
        // Reading and writing the damaged lines in the model must give the program's saved bytes.
        EXPECT_EQ(joinLinesCrLf(music::patternFileLines(read.pattern, read.sampleSlots)), program);
    }
}

// A 32-step pattern is saved with cells at step 30 and step 17; it is then cut to 16 steps, those
// cells are cleared, and it is saved as "short".
TEST_F(PatternFormatAndProgram, StepsPastAShorterPatternComeBackWhenTheLengthGrows)
{
    s->TimeBar.setText("32 | 8 ");
    s->TimeBarChange();
    s->BitBtn13Click();
    s->StringGrid1.setCell(3, 31, kitName("Ride"));
    s->StringGrid1.setCell(4, 18, "Sample4");
    const auto longer = savedLines("long");
    s->TimeBar.setText("16 | 4");
    s->TimeBarChange();
    s->BitBtn13Click();
    s->StringGrid1.setCell(3, 31, "");
    s->StringGrid1.setCell(4, 18, "");
    const auto shorter = savedLines("short");

    // Loading "long" then "short" leaves long's later steps in the grid. Short's file holds rows
    // only up to step 17, so it cannot clear step 30.
    load("long");
    load("short");
    s->TimeBar.setText("32 | 8 ");
    s->TimeBarChange();
    s->BitBtn13Click();
    s->BitBtn6Click();

    music::PatternFile model;
    music::readPatternFile(longer, model);
    // Reading both files into one PatternFile copies that: step 30 keeps Ride from "long", while
    // step 17 is read back empty from "short".
    music::readPatternFile(shorter, model);
    EXPECT_EQ(model.pattern.cell(30, 3), Cell::kit(kitName("Ride"))) << "step 30 was cleared";
    EXPECT_TRUE(model.pattern.cell(17, 4).empty()) << "the row past the short pattern is the file's";
    model.pattern.setLengthAndTime(32, 8);
    // After growing the model to 32 | 8, its bytes must equal the program's re-save of "short".
    EXPECT_EQ(joinLinesCrLf(music::patternFileLines(model.pattern, model.sampleSlots)), folder.read("short.pat"));
}

// Damaged files fail as loading them fails (the grid read or not) and as
// the play list's building fails, which checks the tempo and loop lines
// before it reads the grid.
TEST_F(PatternFormatAndProgram, DamagedFilesGiveTodaysErrors)
{
    const auto good = savedLines("p");
    const std::string tone = folder.file("tone.wav");
    // The song the exports and drumtide-render read from the files.
    const auto exportedSong = [&] {
        // The song is built from a play list of just "p", with patterns read from the folder's
        // files and an empty kit. Play errors thus come through the same path as the model's
        // readPatternToPlay.
        return music::songTimeline(music::PlayList::of({"p"}), 0, patternFiles(folder.path()), music::Kit{},
                                   renderRules());
    };
    // With cut, the lines are shortened to line entries; otherwise the line's text is replaced.
    struct Damage {
        size_t line;
        std::string text; // the line's new text; none: the file ends before it
        bool cut;
    };
    // loadMessage set to null means the load must succeed, and playMessage set to null means
    // playing must succeed. gridRead says whether the read got as far as the grid.
    const struct {
        const char* what;
        std::vector<Damage> damage;
        const std::type_info& loadError;
        const char* loadMessage; // null: loads
        bool gridRead;
        const std::type_info& playError;
        const char* playMessage; // null: plays
    } cases[] = {
        {"an empty file",
         {{0, "", true}},
         typeid(Exception),
         "List index out of bounds (2)",
         false,
         typeid(Exception),
         "List index out of bounds (2)"},
        {"length not a number",
         {{2, "x", false}},
         typeid(EConvertError),
         "'x' is not a valid integer value",
         false,
         typeid(EConvertError),
         "'x' is not a valid integer value"},
        {"length -5",
         {{2, "-5", false}},
         typeid(EConvertError),
         "Pattern length -5 is outside 1 to 64 steps",
         false,
         typeid(EConvertError),
         "Pattern length -5 is outside 1 to 64 steps"},
        {"length 0",
         {{2, "0", false}},
         typeid(EConvertError),
         "Pattern length 0 is outside 1 to 64 steps",
         false,
         typeid(EConvertError),
         "Pattern length 0 is outside 1 to 64 steps"},
        {"length 65",
         {{2, "65", false}},
         typeid(EConvertError),
         "Pattern length 65 is outside 1 to 64 steps",
         false,
         typeid(EConvertError),
         "Pattern length 65 is outside 1 to 64 steps"},
        {"cut in the grid",
         {{60, "", true}},
         typeid(Exception),
         "List index out of bounds (132)",
         false,
         typeid(Exception),
         "List index out of bounds (134)"},
        {"cut before the tempo",
         {{133, "", true}},
         typeid(Exception),
         "List index out of bounds (133)",
         true,
         typeid(Exception),
         "List index out of bounds (134)"},
        {"cut before the loops",
         {{134, "", true}},
         typeid(Exception),
         "List index out of bounds (134)",
         true,
         typeid(Exception),
         "List index out of bounds (134)"},
        {"tempo not a number",
         {{133, "fast", false}},
         typeid(EConvertError),
         "'fast' is not a valid integer value",
         true,
         typeid(EConvertError),
         "'fast' is not a valid integer value"},
        {"tempo not a number, loops missing",
         {{133, "fast", false}, {134, "", true}},
         typeid(EConvertError),
         "'fast' is not a valid integer value",
         true,
         typeid(Exception),
         "List index out of bounds (134)"},
        {"loops not a number",
         {{134, "", false}},
         typeid(EConvertError),
         "'' is not a valid integer value",
         true,
         typeid(EConvertError),
         "'' is not a valid integer value"},
        {"a sample's frequency not a number",
         {{137, tone, false}, {138, "hz", false}},
         typeid(EConvertError),
         "'hz' is not a valid integer value",
         true,
         typeid(Exception),
         nullptr},
        {"cut after a sample's file",
         {{137, tone, false}, {138, "", true}},
         typeid(Exception),
         "List index out of bounds (138)",
         true,
         typeid(Exception),
         nullptr},
        {"cut after a blank slot's file",
         {{138, "", true}},
         typeid(Exception),
         nullptr,
         true,
         typeid(Exception),
         nullptr},
        {"a blank slot's frequency not a number",
         {{136, "none", false}},
         typeid(Exception),
         nullptr,
         true,
         typeid(Exception),
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = good;
        for (const Damage& d : c.damage) {
            if (d.cut)
                lines.resize(d.line);
            else
                lines[d.line] = d.text;
        }
        write("p.pat", lines);

        music::PatternFile model;
        // A slot cell at step 1, channel 1 works as a marker. The saved file has that cell empty,
        // so it is empty afterwards exactly when the read reached the grid.
        model.pattern.setCell(1, 1, Cell::slot(1));
        if (c.loadMessage) {
            // The model's read and the program's load must throw the same type and message.
            test::expectError([&] { music::readPatternFile(lines, model); }, c.loadError, c.loadMessage);
            test::expectError([&] { load("p"); }, c.loadError, c.loadMessage);
        } else {
            music::readPatternFile(lines, model);
            load("p");
        }
        EXPECT_EQ(model.pattern.cell(1, 1).empty(), c.gridRead);

        if (c.playMessage) {
            // readPatternToPlay and the exported song must fail alike, or both succeed.
            test::expectError([&] { music::readPatternToPlay(lines); }, c.playError, c.playMessage);
            test::expectError([&] { exportedSong(); }, c.playError, c.playMessage);
        } else {
            EXPECT_NO_THROW(music::readPatternToPlay(lines));
            EXPECT_NO_THROW(exportedSong());
        }
    }
}

// What a read stopped by a bad line leaves: the slots before it, and the
// slot at fault with its file only, so that a caller opening the slots'
// files meets them in the file's order.
TEST(PatternFormat, AStoppedReadKeepsWhatCameBefore)
{
    // The pattern is written with two set slots, then slot 2's frequency line is broken. Slot
    // lines start at 135, two per slot, so that line is 138.
    Pattern written;
    written.setName("cut");
    written.setTempo(90);
    std::vector<music::SlotLine> sampleSlots(32);
    sampleSlots[0] = {"/a/one.wav", 22050, std::nullopt};
    sampleSlots[1] = {"/a/two.wav", 11025, std::nullopt};
    auto lines = music::patternFileLines(written, sampleSlots);
    lines[135 + 3] = "hz"; // slot 2's frequency
    music::PatternFile read;
    // The throw happens at slot 2's frequency, yet the name, tempo and earlier slot lines stay
    // read.
    EXPECT_THROW(music::readPatternFile(lines, read), EConvertError);
    EXPECT_EQ(read.pattern.name(), "cut");
    EXPECT_EQ(read.pattern.tempo(), 90);
    // Exactly two slots are kept: slot 1 whole and slot 2 with its file only.
    ASSERT_EQ(read.sampleSlots.size(), 2u);
    EXPECT_EQ(read.sampleSlots[0], sampleSlots[0]);
    EXPECT_EQ(read.sampleSlots[1].file, "/a/two.wav");
    // The frequency is empty, not zero, since it was never read.
    EXPECT_FALSE(read.sampleSlots[1].frequency);
}

} // namespace
} // namespace dt
