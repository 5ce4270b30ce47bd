/*
 * Checks the generated default assets (the power.dxg kit, Blank.wav and Panning.dat) and the
 * generator program that makes them. Helpers decode 16-bit little-endian PCM into samples, measure
 * the peak, and estimate where a sound's energy sits by counting zero crossings. A suite fixture
 * loads the kit once and shares it across its tests. The generator tests run the program through
 * QProcess, compare its output byte for byte with the built assets, and check its exit codes and
 * error text.
 */
#include "TempFolder.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "kits/KitFile.h"
#include "sound/Wave.h"
#include "sound/WaveCollection.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef DRUMTIDE_ASSETS_DIR
// Both paths fall back to the build folder unless the build defines them.
#define DRUMTIDE_ASSETS_DIR DRUMTIDE_BINARY_DIR "/assets"
#endif
#ifndef DRUMTIDE_MAKE_ASSETS
#define DRUMTIDE_MAKE_ASSETS DRUMTIDE_BINARY_DIR "/assets/drumtide-make-assets"
#endif

namespace dt {
namespace {

const std::string kAssets = DRUMTIDE_ASSETS_DIR;

// The exit code and standard error text of one generator run.
struct GeneratorRun {
    int exitCode;
    std::string errorText;
};

GeneratorRun runGenerator(const QStringList& arguments)
{
    QProcess process;
    process.start(QString::fromLocal8Bit(DRUMTIDE_MAKE_ASSETS), arguments);
    // Waits at most 120000 ms; a run that does not finish or crashes is recorded as a failure, but
    // its code and error text are still returned.
    const bool finished = process.waitForFinished(120000);
    EXPECT_TRUE(finished) << "the generator did not finish";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardError().toStdString()};
}

std::vector<int16_t> samplesOf(const TWave& wave)
{
    // Two bytes per sample, so an odd last byte is dropped; stereo samples stay interleaved.
    std::vector<int16_t> samples(static_cast<std::size_t>(wave.Size() / 2));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(wave.Data()[2 * i] | (wave.Data()[2 * i + 1] << 8));
    return samples;
}

int peakOf(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Half the sign changes per second over the first 0.1 s: a rough measure of
// where a sound's energy sits (about the pitch of a tone, high for hiss).
double zeroCrossingHz(const std::vector<int16_t>& samples)
{
    // 4410 samples are 0.1 s at 44100 Hz; a shorter clip uses all it has. Samples are read as if
    // mono at 44100 Hz. For a 440 Hz tone: 88 crossings / 2 / 0.1 = 440.
    const std::size_t n = std::min<std::size_t>(samples.size(), 4410);
    int crossings = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
    }
    return crossings / 2.0 / (static_cast<double>(n) / 44100.0);
}

std::string bareName(const std::string& itemName)
{
    // Drops the three-character "[ ]" mark and then the trailing spaces: "Kick      [ ]" becomes
    // "Kick". An all-space name becomes empty, since find_last_not_of gives npos and npos + 1 is
    // 0.
    std::string name = itemName.substr(0, itemName.size() - 3);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// The kit is loaded once per suite into a static pointer shared by every test, and freed after the
// last one.
class DefaultKit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kit_ = new TWaveCollection;
        loadKitFile(kAssets + "/power.dxg", *kit_);
    }
    static void TearDownTestSuite()
    {
        delete kit_;
        kit_ = nullptr;
    }

    static TWaveCollection* kit_;
};

TWaveCollection* DefaultKit::kit_ = nullptr;

TEST_F(DefaultKit, HasAnEmptyNamedPlaceholderAndSixteenPaddedInstruments)
{
    // Item 0 is a placeholder with an empty name, followed by 16 instruments.
    ASSERT_EQ(kit_->Count(), 17);
    EXPECT_EQ(kit_->Items(0).Name(), "");

    std::vector<std::string> names;
    for (int i = 1; i < kit_->Count(); ++i) {
        const std::string& name = kit_->Items(i).Name();
        SCOPED_TRACE("item " + std::to_string(i) + " \"" + name + "\"");
        // Each name is padded to 10 characters and followed by "[ ]", 13 in all.
        ASSERT_EQ(name.size(), 13u);
        EXPECT_EQ(name.substr(10), "[ ]");
        EXPECT_FALSE(bareName(name).empty());
        EXPECT_NE(name[0], ' ');
        EXPECT_FALSE(kit_->Items(i).Looped());
        names.push_back(bareName(name));
    }
    EXPECT_EQ(names[0], "Kick");
    EXPECT_EQ(names[1], "Short Kick");
    EXPECT_EQ(names[2], "Snare");

    std::vector<std::string> lowered;
    for (const std::string& name : names)
        lowered.push_back(lowerLatin1(name));
    // After sorting the lowered names, adjacent_find finds any two names that differ only in
    // letter case.
    std::sort(lowered.begin(), lowered.end());
    EXPECT_EQ(std::adjacent_find(lowered.begin(), lowered.end()), lowered.end())
        << "two instruments share a name, so lookups would only ever find one";

    // Patterns name the instruments by these texts, so every one must be
    // found again by name.
    for (int i = 1; i < kit_->Count(); ++i)
        EXPECT_EQ(kit_->IndexOf(kit_->Items(i).Name()), i);
}

TEST_F(DefaultKit, EverySoundIsAClickFreeSixteenBitClipWithHeadroom)
{
    const int minusOneDb = 29204; // 32767 * 10^(-1/20)
    const int minusSixDb = 16422; // 32767 * 10^(-6/20)
    for (int i = 0; i < kit_->Count(); ++i) {
        const TWave& wave = kit_->Items(i).Wave();
        SCOPED_TRACE("item " + std::to_string(i) + " \"" + kit_->Items(i).Name() + "\"");
        const WaveFormat format = wave.FormatInfo();
        EXPECT_EQ(format.formatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(format.samplesPerSec, 44100u);
        EXPECT_EQ(format.bitsPerSample, 16);
        ASSERT_TRUE(format.channels == 1 || format.channels == 2);
        ASSERT_GT(wave.Size(), 0);
        ASSERT_EQ(wave.Size() % format.blockAlign, 0);

        const std::vector<int16_t> samples = samplesOf(wave);
        // Frames are samples divided by channels, so stereo and mono clips are measured alike.
        const double seconds = static_cast<double>(samples.size() / format.channels) / 44100.0;
        // Only the placeholder skips the length and level checks; it must be all zeros instead.
        if (i == 0) {
            EXPECT_EQ(peakOf(samples), 0) << "the placeholder must stay silent";
            continue;
        }
        EXPECT_GE(seconds, 0.15);
        EXPECT_LE(seconds, 1.5);
        const int peak = peakOf(samples);
        EXPECT_GE(peak, minusSixDb) << "too quiet";
        EXPECT_LE(peak, minusOneDb) << "no headroom";

        // A sound that jumps from or to silence clicks when it starts or
        // ends, so both ends fade from and to zero.
        const std::size_t frame = format.channels;
        for (std::size_t c = 0; c < frame; ++c) {
            EXPECT_EQ(samples[c], 0);
            EXPECT_EQ(samples[samples.size() - frame + c], 0);
            EXPECT_LT(std::abs(samples[frame + c]), peak / 20);
            EXPECT_LT(std::abs(samples[samples.size() - 2 * frame + c]), peak / 20);
        }
    }
}

TEST_F(DefaultKit, InstrumentsSitInTheirRegisters)
{
    struct Case {
        const char* name;
        double lowHz;
        double highHz;
    };
    // Each instrument's zero-crossing rate must fall in its own range of hertz.
    const Case cases[] = {
        {"Kick", 40, 250},        {"Short Kick", 40, 300},   {"Lo Tom", 60, 300},        {"Mid Tom", 80, 350},
        {"Hi Tom", 120, 450},     {"Snare", 1000, 8000},     {"Clap", 800, 6000},        {"Cowbell", 400, 2500},
        {"ClsHiat", 6000, 20000}, {"OpenHiat", 6000, 20000}, {"PedalHiat", 4000, 20000}, {"Cymbol1", 4000, 20000},
        {"Cymbol2", 4000, 20000}, {"Shaker", 4000, 20000},
    };
    double previousTom = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string itemName = c.name;
        // Rebuilds the padded item name, "Kick" plus six spaces plus "[ ]", because the kit is
        // searched by its full item names.
        itemName.append(10 - itemName.size(), ' ');
        itemName += "[ ]";
        const int index = kit_->IndexOf(itemName);
        ASSERT_GE(index, 1);
        const double hz = zeroCrossingHz(samplesOf(kit_->Items(index).Wave()));
        EXPECT_GE(hz, c.lowHz);
        EXPECT_LE(hz, c.highHz);
        // The toms are listed low, mid, high, so each must measure above the one before.
        if (std::string(c.name).find("Tom") != std::string::npos) {
            EXPECT_GT(hz, previousTom) << "toms go from low to high";
            previousTom = hz;
        }
    }
}

TEST(DefaultBlankWave, IsAShortSilentSixteenBitClip)
{
    TWave wave;
    // Blank.wav must be mono and silent, at most one second long (44100 samples of 2 bytes).
    wave.LoadFromFile(kAssets + "/Blank.wav");
    const WaveFormat format = wave.FormatInfo();
    EXPECT_EQ(format.formatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.samplesPerSec, 44100u);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.channels, 1);
    ASSERT_GT(wave.Size(), 0);
    EXPECT_LE(wave.Size(), 44100 * 2);
    EXPECT_EQ(peakOf(samplesOf(wave)), 0);
}

TEST(DefaultSettingsFile, HoldsNineteenLinesOfZeroPansAndTheGridColours)
{
    const std::vector<uint8_t> bytes = readFileBytes(kAssets + "/Panning.dat");
    const std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Every line, the last included, must end in CR LF; a missing one fails at once.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 19u);
    for (std::size_t i = 0; i <= 16; ++i)
        EXPECT_EQ(strToInt(lines[i]), 0) << "line " << i;
    // The two colour lines are compared as three byte values packed high to low into one integer.
    EXPECT_EQ(strToInt(lines[17]), 64 * 65536 + 221 * 256 + 170);
    EXPECT_EQ(strToInt(lines[18]), 128 * 65536 + 64 * 256 + 64);
}

// The second run writes into "made/here", a nested folder that does not exist yet, so the
// generator has to create it. Both outputs must equal the built assets byte for byte.
TEST(AssetGenerator, WritesTheSameBytesOnEveryRun)
{
    test::TempFolder first;
    test::TempFolder second;
    ASSERT_EQ(runGenerator({QString::fromLocal8Bit(first.path().c_str())}).exitCode, 0);
    ASSERT_EQ(runGenerator({QString::fromLocal8Bit((second.path() + "/made/here").c_str())}).exitCode, 0);
    for (const char* name : {"power.dxg", "Blank.wav", "Panning.dat"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> built = readFileBytes(kAssets + "/" + name);
        EXPECT_TRUE(readFileBytes(first.file(name)) == built);
        EXPECT_TRUE(readFileBytes(second.file(std::string("made/here/") + name)) == built);
    }
}

TEST(AssetGenerator, ReportsAFolderItCannotUse)
{
    test::TempFolder folder;
    folder.write("plain-file", "not a folder");

    // A path below a plain file cannot be a folder: exit code 1 and an error text naming the file.
    const GeneratorRun blocked = runGenerator({QString::fromLocal8Bit(folder.file("plain-file/out").c_str())});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_NE(blocked.errorText.find("plain-file"), std::string::npos) << blocked.errorText;

    // With no arguments at all, the generator exits with 2 and prints its usage.
    const GeneratorRun noFolder = runGenerator({});
    EXPECT_EQ(noFolder.exitCode, 2);
    EXPECT_NE(noFolder.errorText.find("usage"), std::string::npos) << noFolder.errorText;
}

} // namespace
} // namespace dt
