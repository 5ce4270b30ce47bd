#include "Expect.h"
#include "MusicRig.h"
#include "ProgramTest.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "music/PatternFormat.h"
#include "music/Timeline.h"
#include "tests/render/RenderRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace dt {
namespace {

using music::Hit;
using music::Lookup;
using test::cell;
using test::kitName;
using test::TestPattern;

// The play sequence as the play list's building has always spelled it out
// from the pattern files, the reference the timeline is held to: for each
// entry "//", its tempo as the tempo knob keeps it, the step rows' six
// cells loop by loop (at least once); "%%%" at the end.
std::vector<std::string> playSequence(const std::string& workingFolder, const std::vector<std::string>& entries,
                                      int start)
{
    std::vector<std::string> sequence;
    for (size_t k = static_cast<size_t>(std::max(start, 0)); k < entries.size(); ++k) {
        const std::vector<std::string> lines = readLines(joinPath(workingFolder, entries[k] + ".pat"));
        const int length = strToInt(lines.at(2));
        const size_t tempoAt = static_cast<size_t>(7 * (length + 3));
        sequence.push_back("//");
        sequence.push_back(std::to_string(std::clamp(strToInt(lines.at(tempoAt)), 5, 140)));
        for (int loop = 0; loop < std::max(strToInt(lines.at(tempoAt + 1)), 1); ++loop)
            for (size_t row = 2; row <= static_cast<size_t>(length) + 1; ++row)
                for (size_t column = 1; column <= 6; ++column)
                    sequence.push_back(lines.at(row * 7 + column));
    }
    sequence.push_back("%%%");
    return sequence;
}

// How the render named a cell's instrument in that sequence: the text with
// its 12th character (the level) blanked; and the level it read there.
std::string blankLevel(std::string text)
{
    if (text.size() > 11)
        text[11] = ' ';
    return text;
}

int renderLevel(const std::string& text)
{
    if (text.size() <= 10)
        return 0;
    const char digit = text.size() > 11 ? text[11] : '\0';
    return digit == ' ' ? 1 : strToInt(std::string(1, digit));
}

// One step of a play sequence as the play-list tick reads it: a "//" and
// the tempo line before it when a pattern starts, then six cell lines.
struct SequenceStep {
    std::optional<int> tempo; // a pattern starts here
    std::vector<std::string> cells;
};

std::vector<SequenceStep> stepsOf(const std::vector<std::string>& sequence)
{
    std::vector<SequenceStep> steps;
    size_t at = 0;
    while (at < sequence.size() && sequence[at] != "%%%") {
        SequenceStep step;
        if (sequence[at] == "//") {
            step.tempo = strToInt(sequence.at(at + 1));
            at += 2;
        }
        for (int channel = 0; channel < 6; ++channel)
            step.cells.push_back(sequence.at(at++));
        steps.push_back(step);
    }
    return steps;
}

std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

class Timeline : public test::ProgramTest {
protected:
    void prepareFolder() override
    {
        TestPattern a("A");
        a.steps = 16;
        a.tempo = 60;
        a.loops = 2;
        for (int step = 1; step <= 16; step += 4)
            a.cells[{step, 1}] = cell("Kick");
        a.cells[{5, 2}] = cell("Snare", '3');
        a.cells[{13, 2}] = cell("Snare", '9');
        a.cells[{3, 6}] = cell("ClsHiat", '0');
        a.cells[{7, 5}] = "Sample2";
        a.cells[{16, 3}] = "kick      [5]"; // another letter case
        add(a);

        TestPattern b("B");
        b.steps = 8;
        b.tempo = 30;
        for (int step = 1; step <= 8; ++step)
            b.cells[{step, 6}] = cell("ClsHiat", static_cast<char>('0' + step));
        add(b);

        TestPattern c("C"); // values the controls keep to their ranges
        c.steps = 3;
        c.tempo = 200;
        c.loops = 0;
        c.cells[{1, 1}] = cell("Ride");
        c.cells[{2, 2}] = "Sample32";
        c.cells[{3, 3}] = cell("Cowbell", '1');
        add(c);

        TestPattern d("D");
        d.steps = 64;
        d.tempo = 4;
        d.loops = 3;
        for (int step = 1; step <= 64; ++step)
            for (int channel = 1; channel <= 6; ++channel)
                d.cells[{step, channel}] = step % 2
                    ? cell(test::standardInstruments()[static_cast<size_t>((step + channel) % 16)],
                           static_cast<char>('0' + (step * channel) % 10))
                    : "Sample" + std::to_string((step + channel) % 32 + 1);
        add(d);

        TestPattern e("E"); // texts that name nothing, or name it another way
        e.steps = 7;
        e.tempo = 47;
        e.cells[{1, 1}] = "Sample33";
        e.cells[{1, 2}] = "sample7";
        e.cells[{1, 3}] = "hello world!";
        e.cells[{1, 4}] = cell("Snare", 'x');
        e.cells[{1, 5}] = kitName("Gong");
        e.cells[{1, 6}] = "SAMPLE12";
        e.cells[{2, 1}] = "Sample07";
        e.cells[{2, 2}] = "ABCDEFGHIJK";
        e.cells[{2, 3}] = cell("Gong", 'y');
        e.cells[{4, 4}] = "Short Kick[2]";
        add(e);
    }

    void add(const TestPattern& pattern) { folder.write(pattern.name + ".pat", test::patternText(pattern)); }

    music::Timeline timeline(const std::vector<std::string>& entries, int start, Lookup lookup,
                             std::optional<int> globalTempo = std::nullopt)
    {
        music::TimelineRules rules;
        rules.lookup = lookup;
        rules.globalSpeed = globalTempo.has_value();
        rules.globalTempo = globalTempo.value_or(0);
        return music::songTimeline(music::PlayList::of(entries), start, test::folderPatterns(folder.path()),
                                   test::kitOf(*s), rules);
    }

    // The hit live playback makes of a cell on `channel`, as the main
    // window resolves it; its error when it cannot be played.
    void expectLiveHit(const std::string& text, int channel, std::span<const Hit> hits)
    {
        const auto found = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.channel == channel; });
        const std::optional<Hit> hit = found == hits.end() ? std::nullopt : std::optional<Hit>(*found);
        CellSound sound;
        const std::string error = errorOf([&] { sound = s->ResolveCell(text); });
        if (!error.empty()) {
            ASSERT_TRUE(hit && hit->kind == Hit::Kind::Kit) << "\"" << text << "\" is not played live";
            EXPECT_EQ(errorOf([&] { (void)hit->level(); }), error) << "\"" << text << "\"";
            return;
        }
        switch (sound.kind) {
        case CellSound::Kind::Nothing:
            EXPECT_FALSE(hit) << "\"" << text << "\" plays nothing live";
            break;
        case CellSound::Kind::Kit:
            ASSERT_TRUE(hit && hit->kind == Hit::Kind::Kit) << "\"" << text << "\"";
            EXPECT_EQ(s->ComboBox1.item(hit->number), sound.name);
            EXPECT_EQ(hit->level(), sound.level) << "\"" << text << "\"";
            break;
        case CellSound::Kind::Sample:
            ASSERT_TRUE(hit && hit->kind == Hit::Kind::Slot) << "\"" << text << "\"";
            EXPECT_EQ(hit->number, sound.slot);
            break;
        }
    }

    // The hit a render makes of a cell: the instrument its text names
    // exactly, at the render's level.
    void expectRenderedHit(const std::string& text, int channel, std::span<const Hit> hits)
    {
        const auto found = std::find_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.channel == channel; });
        const int index = s->ComboBox1.indexOf(blankLevel(text));
        const bool rendered = found != hits.end() && found->number > 0;
        if (index <= 0) {
            EXPECT_FALSE(rendered) << "\"" << text << "\" is not rendered";
            return;
        }
        ASSERT_TRUE(rendered) << "\"" << text << "\" is rendered";
        if (index <= s->KitLastIndex) {
            EXPECT_EQ(found->kind, Hit::Kind::Kit);
            EXPECT_EQ(found->number, index);
            int level = 0;
            const std::string error = errorOf([&] { level = renderLevel(text); });
            EXPECT_EQ(errorOf([&] { level = found->renderLevel(); }), error);
            if (error.empty()) {
                EXPECT_EQ(found->renderLevel(), renderLevel(text)) << "\"" << text << "\"";
            }
        } else {
            EXPECT_EQ(found->kind, Hit::Kind::Slot);
            EXPECT_EQ(found->number, index - s->KitLastIndex);
        }
    }

    // The timeline against the play sequence of the same list: the steps,
    // their patterns and tempos, and every hit as live playback and as the
    // render find it.
    void expectSameSong(const std::vector<std::string>& entries, int start, std::optional<int> globalTempo)
    {
        const std::vector<std::string> sequence = playSequence(folder.path(), entries, start);
        const std::vector<SequenceStep> steps = stepsOf(sequence);
        const music::Timeline live = timeline(entries, start, Lookup::Live, globalTempo);
        const music::Timeline rendered = timeline(entries, start, Lookup::Render);
        ASSERT_EQ(live.steps.size(), steps.size());
        ASSERT_EQ(rendered.steps.size(), steps.size());

        int tempo = 0;
        int entry = std::max(start, 0) - 1;
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const SequenceStep& step = steps[i];
            const music::Step& l = live.steps[i];
            const music::Step& r = rendered.steps[i];
            EXPECT_EQ(l.startsEntry, step.tempo.has_value());
            EXPECT_EQ(r.startsEntry, step.tempo.has_value());
            if (step.tempo) {
                tempo = *step.tempo;
                ++entry;
            }
            EXPECT_EQ(l.entry, entry);
            EXPECT_EQ(r.entry, entry);
            EXPECT_EQ(r.tempo, tempo) << "the render plays each pattern at its own tempo";
            EXPECT_EQ(l.tempo, globalTempo ? std::clamp(*globalTempo, 5, 140) : tempo);
            EXPECT_EQ(l.interval(), 2 * l.tempo);
            for (int channel = 1; channel <= 6; ++channel) {
                const std::string& text = step.cells[static_cast<size_t>(channel - 1)];
                expectLiveHit(text, channel, live.hitsOf(l));
                expectRenderedHit(text, channel, rendered.hitsOf(r));
            }
        }
    }
};

TEST_F(Timeline, IsThePlaySequence)
{
    const struct {
        const char* what;
        std::vector<std::string> entries;
        int start;
        std::optional<int> globalTempo;
    } cases[] = {
        {"two patterns, loops, each at its own tempo", {"A", "B"}, 0, std::nullopt},
        {"the same at the global speed", {"A", "B"}, 0, 48},
        {"a global speed past the knob's range", {"A", "C"}, 0, 200},
        {"started at the third entry", {"A", "B", "B", "A", "B"}, 2, std::nullopt},
        {"started at the last entry, global speed", {"A", "B", "E"}, 2, 5},
        {"a start below the first entry", {"B", "A"}, -1, std::nullopt},
        {"a start past the end", {"A", "B"}, 2, std::nullopt},
        {"values kept to the controls' ranges", {"C", "D", "C"}, 0, std::nullopt},
        {"texts that name nothing, or another way", {"E", "B", "E"}, 0, std::nullopt},
        {"a pattern of 64 steps, three times", {"D"}, 0, 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameSong(c.entries, c.start, c.globalTempo);
    }
}

// The steps live playback really plays: the play-list tick's interval
// after each step is the timeline's, global speed or not.
TEST_F(Timeline, IntervalsAreThePlayListTicks)
{
    const struct {
        std::vector<std::string> entries;
        int start;
        std::optional<int> globalTempo;
    } cases[] = {
        {{"A", "B"}, 0, std::nullopt},
        {{"A", "B"}, 0, 48},
        {{"C", "E", "B", "A"}, 1, std::nullopt},
        {{"C", "E", "B"}, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.entries) + " from " + std::to_string(c.start));
        if (c.globalTempo) {
            s->Delay.SetValue(*c.globalTempo);
            s->DelayChange();
        }
        if (c.globalTempo.has_value() == s->PerPatternSpeed)
            s->ToolButton19Click();
        s->SongList.assignItems(c.entries);
        s->SongList.setItemIndex(c.start);
        s->BitBtn12Click();
        std::vector<int> ticks;
        while (s->DXTimer1.Enabled() && ticks.size() < 10000) {
            s->DXTimer1Timer();
            ticks.push_back(s->DXTimer1.Interval());
        }
        std::vector<int> intervals;
        for (const music::Step& step : timeline(c.entries, c.start, Lookup::Live, c.globalTempo).steps)
            intervals.push_back(step.interval());
        EXPECT_EQ(ticks, intervals);
    }
}

// One pattern on its own plays as the same pattern alone on a play list.
TEST_F(Timeline, OnePatternIsTheSameAsAPlayListOfIt)
{
    const music::Pattern pattern = music::readPatternToPlay(readLines(folder.file("A.pat")));
    const auto steps = stepsOf(playSequence(folder.path(), {"A"}, 0));
    const music::Timeline timeline = music::patternTimeline(pattern, test::kitOf(*s), {});
    ASSERT_EQ(timeline.steps.size(), steps.size());
    ASSERT_EQ(steps.size(), 32u);
    for (size_t i = 0; i < steps.size(); ++i)
        for (int channel = 1; channel <= 6; ++channel)
            expectLiveHit(steps[i].cells[static_cast<size_t>(channel - 1)], channel,
                          timeline.hitsOf(timeline.steps[i]));

    music::Pattern endless = pattern;
    endless.setLoops(62501); // 16 steps each: one loop past a million steps
    test::expectError<Exception>([&] { music::patternTimeline(endless, test::kitOf(*s), {}); },
                                 "The pattern is too long to play: more than 1000000 steps with its loops");
    endless.setLoops(62500);
    EXPECT_EQ(music::patternTimeline(endless, test::kitOf(*s), {}).steps.size(), 1000000u);
}

// The song's limit counts every loop of every entry, and an entry past it
// is refused before the entries after it are read.
TEST_F(Timeline, TheStepLimitAndTheOrderOfErrors)
{
    TestPattern huge("H");
    huge.steps = 64;
    huge.loops = 15625; // a million steps exactly
    add(huge);
    const std::string tooLong =
        "The play list is too long to play: more than 1000000 steps with the loops of its patterns";
    const struct {
        std::vector<std::string> entries;
        int start;
        const std::type_info& error;
        std::string message; // empty: no error
    } cases[] = {
        {{"H"}, 0, typeid(Exception), ""},
        {{"B", "H"}, 0, typeid(Exception), tooLong},
        {{"H", "B"}, 0, typeid(Exception), tooLong},
        {{"B", "H", "gone"}, 0, typeid(Exception), tooLong},
        {{"H", "gone", "B"}, 0, typeid(EFOpenError), "Cannot open file " + folder.file("gone.pat")},
        {{"A", "../A"},
         0,
         typeid(EInvalidName),
         "The pattern name \"../A\" cannot be a file name: use a name without \"/\", \"\\\" or \"..\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.entries));
        if (c.message.empty()) {
            EXPECT_EQ(timeline(c.entries, c.start, Lookup::Live).steps.size(), 1000000u);
            continue;
        }
        test::expectError([&] { timeline(c.entries, c.start, Lookup::Live); }, c.error, c.message);
    }
}

// The instrument list's rules on a kit made for them: the first entry that
// matches counts; live, a text found nowhere (or found as entry 0, and
// then the slots are not looked at) plays the placeholder, which this kit
// names; the render plays neither.
TEST(ResolveCell, FindsTheFirstEntryAndNeverThePlaceholder)
{
    music::Kit kit;
    kit.names = {"Sample3", kitName("Kick"), kitName("kick"), kitName("Snare"), ""};
    kit.pans = {0, 0, 0, 0, 0};
    const struct {
        std::string text;
        Lookup lookup;
        std::optional<Hit> hit;
    } cases[] = {
        {cell("Kick", '4'), Lookup::Live, Hit{Hit::Kind::Kit, 2, '4', 1}},
        {cell("kick", '4'), Lookup::Live, Hit{Hit::Kind::Kit, 2, '4', 1}},
        {cell("kick", '4'), Lookup::Render, Hit{Hit::Kind::Kit, 2, '4', 2}},
        {cell("KICK", '4'), Lookup::Render, std::nullopt},
        {"Sample3", Lookup::Live, Hit{Hit::Kind::Kit, 2, ' ', 0, 7}},
        {"sample3", Lookup::Live, Hit{Hit::Kind::Kit, 2, ' ', 0, 7}},
        {"Sample3", Lookup::Render, std::nullopt},
        {"Sample4", Lookup::Render, Hit{Hit::Kind::Slot, 2, ' ', 4}},
        {"SAMPLE4", Lookup::Live, Hit{Hit::Kind::Slot, 2, ' ', 4}},
        {cell("Snare", 'z'), Lookup::Render, Hit{Hit::Kind::Kit, 2, 'z', 3}},
        {cell("Gong", 'z'), Lookup::Render, Hit{Hit::Kind::Kit, 2, 'z', 0}},
        {cell("Gong", '0'), Lookup::Live, Hit{Hit::Kind::Kit, 2, '0', 0}},
        {cell("Gong", '0'), Lookup::Render, std::nullopt},
        {"hello", Lookup::Live, Hit{Hit::Kind::Kit, 2, ' ', 0, 5}},
        {"hello", Lookup::Render, std::nullopt},
        {"Snare     [", Lookup::Render, std::nullopt}, // no 12th character to blank
        {cell("Snare") + "]", Lookup::Render, std::nullopt},
        {"", Lookup::Live, std::nullopt},
        {"", Lookup::Render, Hit{Hit::Kind::Kit, 2, ' ', 4, 0}},
    };
    for (const auto& c : cases) {
        const auto hit = music::resolveCell(music::Cell::fromText(c.text), 2, kit, c.lookup);
        EXPECT_EQ(hit, c.hit) << "\"" << c.text << "\"";
    }
}

// A kit whose first sound has a name: live playback plays it for every
// text it finds nowhere; the render never does.  Its unpadded names are
// heard at level 1 live and at level 0 in the render.
class TimelineOnANamedPlaceholder : public Timeline {
protected:
    void prepareFolder() override
    {
        Timeline::prepareFolder();
        TWaveCollection kit;
        auto& first = kit.Add();
        first.SetName(kitName("Zero"));
        first.SetWave(test::click(100, 100));
        for (const char* bare : {"Kick", "Snare", "ClsHiat", "Ride"}) {
            auto& item = kit.Add();
            item.SetName(kitName(bare));
            item.SetWave(test::click(200, 200));
        }
        // Names a kit file may hold unpadded: too short to carry a level.
        for (const char* name : {"Tom", "ElevenChars"}) {
            auto& item = kit.Add();
            item.SetName(name);
            item.SetWave(test::click(300, 300));
        }
        saveKitFile(folder.file("power.dxg"), kit);
        TestPattern unpadded("S");
        unpadded.steps = 4;
        unpadded.cells[{1, 1}] = "Tom";
        unpadded.cells[{2, 2}] = "tom";
        unpadded.cells[{3, 3}] = "ElevenChars";
        add(unpadded);
    }
};

TEST_F(TimelineOnANamedPlaceholder, IsThePlaySequence)
{
    ASSERT_EQ(s->ComboBox1.item(0), kitName("Zero"));
    expectSameSong({"E", "A", "C"}, 0, std::nullopt);
    expectSameSong({"B", "E"}, 1, 30);
    expectSameSong({"S", "A"}, 0, std::nullopt);
}

} // namespace
} // namespace dt
