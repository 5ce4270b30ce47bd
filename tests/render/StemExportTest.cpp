/*
 * Tests exporting one wave file per used sound into a chosen folder. The stems, added together,
 * must give the full render at every sample where no partial sum reached the 16-bit limit. SetUp
 * writes a short mono 22050 Hz tone for slots 1 and 2. exportStems queues the folder answer, runs
 * ExportStemsClick and reports success when no errors were recorded. stemFiles lists a folder's
 * file names in sorted order. Separate tests cover cancelling the folder dialog, stopping
 * mid-export, and how stemFileName builds names.
 */
#include "RenderRig.h"

#include "render/RenderFromWindow.h"
#include "render/StemExport.h"

#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace dt {
namespace {

using test::cell;
using test::TestPattern;

class StemExport : public test::RenderRig {
protected:
    void SetUp() override
    {
        RenderRig::SetUp();
        // The last sample, 20000, is large enough to help a busy step clip when sounds are added.
        folder.write("tone.wav", test::waveFile(test::pcm16(22050, 1, {7000, -7000, 5000, -5000, 3000, 20000})));
    }

    std::vector<std::string> stemFiles(const std::string& sub)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file(sub)))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no fixed order, so the names are sorted before
        // comparing.
        std::sort(names.begin(), names.end());
        return names;
    }

    bool exportStems(const std::string& sub)
    {
        // The folder must already exist before it is given as the dialog's answer.
        std::filesystem::create_directories(folder.file(sub));
        dialogs.folderAnswers.push_back(folder.file(sub));
        s->ExportStemsClick();
        return dialogs.errors.empty();
    }
};

TEST_F(StemExport, TheStemsAddUpToTheRender)
{
    struct Song {
        const char* name;
        std::vector<TestPattern> patterns;
        std::vector<std::string> stems;
    };
    TestPattern plain("plain");
    for (int step = 1; step <= 16; ++step) {
        // Kick levels cycle through the digits 1 to 9 as the step number goes up. The hat plays on
        // steps not divisible by 3.
        plain.cells[{step, 1}] = cell("Kick", static_cast<char>('1' + step % 9));
        plain.cells[{step, 6}] = step % 3 ? cell("ClsHiat") : "";
    }
    // Sounds that overlap, a slot tuned and panned, and a step that clips.
    TestPattern busy("busy");
    // Tempo 5 packs the steps closely, so sounds from different steps overlap.
    busy.tempo = 5;
    busy.loops = 2;
    for (int step = 1; step <= 16; ++step) {
        busy.cells[{step, 2}] = step % 2 ? cell("Tone", '4') : "Sample1";
        // Step 5 stacks full-level snares in four channels, which makes it loud enough to clip.
        busy.cells[{step, 3}] = cell("Snare", step == 5 ? '1' : '6');
        busy.cells[{step, 4}] = step == 5 ? cell("Snare") : cell("Last", '2');
        busy.cells[{step, 5}] = step == 5 ? cell("Snare") : "";
        busy.cells[{step, 6}] = step == 5 ? cell("Snare") : "Sample2";
    }
    TestPattern slow("slow");
    slow.tempo = 140;
    slow.steps = 3;
    slow.cells[{3, 1}] = "Sample1";
    // Stem names are numbered by position. The two songs give different numbering because the
    // first uses only two sounds.
    const Song songs[] = {
        {"one pattern", {plain}, {"01 Kick.wav", "02 ClsHiat.wav"}},
        {"a song",
         {plain, busy, slow, busy},
         {"01 Kick.wav", "02 Snare.wav", "03 ClsHiat.wav", "04 Tone.wav", "05 Last.wav", "06 Sample 1.wav",
          "07 Sample 2.wav"}},
    };
    s->DXWaveList1.Items().Items(kitIndex("Snare")).SetPan(700);
    s->DXWaveList1.Items().Items(kitIndex("Tone")).SetPan(-1500);
    slot(1).SetFileName(folder.file("tone.wav"));
    slot(1).SetFrequency(30000);
    slot(1).SetPan(-1200);
    slot(1).SetVolume(-1000);
    slot(2).SetFileName(folder.file("tone.wav"));
    slot(2).SetPan(3000);

    // Each song exports into its own folder, stems0 then stems1, so one song's files cannot mix
    // with the other's.
    int sub = 0;
    for (const Song& song : songs) {
        SCOPED_TRACE(song.name);
        s->SongList.clear();
        for (const TestPattern& pattern : song.patterns)
            addPattern(pattern);
        const test::Rendered full = render("song.wav");
        const std::string stems = "stems" + std::to_string(sub++);
        ASSERT_TRUE(exportStems(stems)) << dialogs.lastError();
        EXPECT_EQ(stemFiles(stems), song.stems);
        // Added in pass order; a sample where any partial sum leaves the
        // 16-bit range was clipped by the render on the way.
        std::vector<int32_t> sum(full.samples.size(), 0);
        std::vector<bool> clippedAt(full.samples.size(), false);
        for (const std::string& name : song.stems) {
            const test::Rendered stem = test::readRendered(folder.file(stems + "/" + name));
            ASSERT_EQ(stem.frames(), full.frames()) << name;
            // Every stem must hold some sound on at least one channel.
            EXPECT_FALSE(test::soundingFrames(stem, 0).empty() && test::soundingFrames(stem, 1).empty()) << name;
            for (size_t i = 0; i < sum.size(); ++i) {
                sum[i] += stem.samples[i];
                // Once any partial sum reaches the limit, that sample stays excluded even if later
                // stems bring the sum back into range.
                clippedAt[i] = clippedAt[i] || std::abs(sum[i]) >= 32767;
            }
        }
        size_t clipped = 0;
        for (size_t i = 0; i < sum.size(); ++i) {
            if (clippedAt[i]) {
                ++clipped;
                continue;
            }
            ASSERT_EQ(sum[i], full.samples[i]) << "sample " << i;
        }
        // Only the multi-pattern song is built to clip. The single pattern may clip nowhere.
        if (song.patterns.size() > 1) {
            EXPECT_GT(clipped, 0u) << "the song was meant to clip somewhere";
        }
    }
    EXPECT_FALSE(folder.exists("temp/stem1.tmp"));
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_FALSE(s->ProgressBar1.visible());
}

TEST_F(StemExport, StopWritesNothingAndACancelDoesNothing)
{
    TestPattern pattern("a");
    pattern.cells[{1, 1}] = cell("Kick");
    pattern.cells[{2, 2}] = cell("Snare");
    addPattern(pattern);

    // A nullopt answer cancels the folder dialog.
    dialogs.folderAnswers.push_back(std::nullopt);
    s->ExportStemsClick();
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.folderRequests[0].title, "Export stems");
    EXPECT_EQ(dialogs.folderRequests[0].folder, folder.path());
    EXPECT_TRUE(s->BitBtn3.enabled());

    std::filesystem::create_directories(folder.file("stopped"));
    dialogs.folderAnswers.push_back(folder.file("stopped"));
    // The zero-delay timer fires once the event loop runs during the export, which presses Stop
    // partway through.
    QTimer::singleShot(0, s, [this] { s->BitBtn4Click(); });
    s->ExportStemsClick();
    // A stopped export must leave no stem files behind, not even partly written ones.
    EXPECT_TRUE(stemFiles("stopped").empty());
    EXPECT_FALSE(folder.exists("temp/stem1.tmp"));
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_TRUE(s->BitBtn7.enabled());
    EXPECT_FALSE(stemExportRunning());
}

TEST(StemNames, PositionAndAFileNameOfTheSound)
{
    const struct {
        int position;
        const char* name;
        const char* file;
    } cases[] = {
        {1, "Kick", "01 Kick.wav"},        {12, "Rim Shot", "12 Rim Shot.wav"}, {117, "Sample 3", "117 Sample 3.wav"},
        {2, "a/b\\c:d", "02 a_b_c_d.wav"}, {3, "..", "03 Sound.wav"},           {4, "", "04 Sound.wav"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stemFileName(c.position, c.name), c.file) << c.name;
}

} // namespace
} // namespace dt
