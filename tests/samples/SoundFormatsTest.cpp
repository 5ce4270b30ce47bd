#include "Expect.h"
#include "FileReads.h"
#include "ProgramTest.h"
#include "SoundFiles.h"

#include "common/Errors.h"
#include "kits/KitMaker.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sound/AudioStream.h"
#include "sound/ConvertedSounds.h"
#include "sound/SoundFileImport.h"
#include "sound/Wave.h"
#include "tests/sound/SoundRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
namespace dt {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A tone at half scale, and for floating-point files two samples beyond
// full scale, which must clip.
std::vector<double> tone(int frames, int channels, bool beyondFullScale)
{
    std::vector<double> samples;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples.push_back(0.5 * std::sin(2 * kPi * 441.0 * f / 44100.0 + c));
    if (beyondFullScale) {
        samples[0] = 1.5;
        samples[1] = -2.0;
    }
    return samples;
}

std::vector<int16_t> samplesOf(const TWave& wave)
{
    std::vector<int16_t> samples(static_cast<size_t>(wave.Size()) / 2);
    std::memcpy(samples.data(), wave.Data(), samples.size() * 2);
    return samples;
}

struct Format {
    const char* file;
    int format;
    int rate;
    int channels;
    // How far a converted sample may be from the tone: 0 for 16-bit sources,
    // the dither for wider ones; lossy codecs are only checked for length.
    int tolerance;
    bool lossy;
};

const Format kFormats[] = {
    {"drums24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 1, false},
    {"drums32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, 1, 1, false},
    {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 1, false},
    {"drums.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1, 0, false},
    {"drums.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 0, false},
    {"drums24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2, 1, false},
    {"drums.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0, true},
    {"drums.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 0, true},
    {"drums.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 0, true},
};

void PrintTo(const Format& format, std::ostream* out)
{
    *out << format.file;
}

constexpr int kFrames = 4410;
// The tone is at half scale: anything this loud is the tone, not noise.
constexpr int kHeardPeak = 4000;

// The program's sounds play through an offline mixer, so that a test hears
// what a player gives out.
class SoundFormats : public test::ProgramTest {
protected:
    test::OfflineSound sound;

    // The fixture of a format, written through libsndfile.
    std::string make(const Format& format)
    {
        const bool floating = (format.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
        const std::string path = folder.file(format.file);
        EXPECT_TRUE(test::writeSoundFile(path, format.format, format.rate, format.channels,
                                         tone(kFrames, format.channels, floating)))
            << format.file;
        return path;
    }

    TAudioFileStream& slot(int i) { return program.forms.slotBank->stream(i); }

    // The loudest sample heard in the tenth of a second after the player
    // starts from its beginning (past the mixer's latency).
    int heardPeak(TAudioFileStream& player)
    {
        sound.now();
        const uint64_t from = sound.frames();
        player.SetPosition(0);
        player.Play();
        sound.pullUntil(from + sound.latency() + kFrames);
        player.Stop();
        return sound.peakLeft(from, sound.frames());
    }
};

// One row of the table of formats per test; a format this machine's
// libsndfile cannot write is reported skipped.
class SoundFormat : public SoundFormats, public ::testing::WithParamInterface<Format> {
protected:
    void SetUp() override
    {
        SoundFormats::SetUp();
        const Format& format = GetParam();
        if (!test::canWrite(format.format, format.rate, format.channels))
            GTEST_SKIP() << "this machine's libsndfile cannot write " << format.file;
        path = make(format);
    }

    std::string path;
};

TEST_P(SoundFormat, ConvertsToSixteenBitsAtItsOwnRateAndChannels)
{
    const Format& format = GetParam();
    bool converted = false;
    const TWave wave = loadSoundFile(path, &converted);
    EXPECT_TRUE(converted);
    const WaveFormat info = wave.FormatInfo();
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.samplesPerSec, static_cast<uint32_t>(format.rate));
    EXPECT_EQ(info.channels, format.channels);
    const std::vector<int16_t> samples = samplesOf(wave);
    if (format.lossy) {
        // Codecs may add a little silence at either end.
        EXPECT_NEAR(static_cast<double>(samples.size()) / format.channels, kFrames, 2000);
        return;
    }
    const bool floating = (format.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
    const std::vector<double> expected = tone(kFrames, format.channels, floating);
    ASSERT_EQ(samples.size(), expected.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const double ideal =
            std::clamp(std::nearbyint(std::clamp(expected[i], -1.0, 1.0) * 32768.0), -32768.0, 32767.0);
        ASSERT_LE(std::abs(samples[i] - ideal), format.tolerance + (format.tolerance ? 0.0 : 1.0)) << "sample " << i;
    }
    if (floating) {
        EXPECT_EQ(samples[0], 32767);
        EXPECT_EQ(samples[1], -32768);
    }
}

TEST_P(SoundFormat, LoadsIntoAKitRowAndIsHeard)
{
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    TMakit& maker = *program.forms.Makit;
    dialogs.openAnswers.push_back(path);
    maker.GetButtonTag(2);
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    const TWave& stored = maker.DXWaveList1.Items().Items(3).Wave();
    EXPECT_TRUE(stored == convertSoundFile(path));
    // "Listern" plays the converted copy, which names its original.
    EXPECT_NE(maker.SamplePaths[3], path);
    EXPECT_EQ(originalSoundFile(maker.SamplePaths[3]), path);
    sound.now();
    const uint64_t from = sound.frames();
    maker.PlayClick();
    sound.pullUntil(from + sound.latency() + kFrames);
    maker.Player->Stop();
    EXPECT_GT(sound.peakLeft(from, sound.frames()), kHeardPeak);
}

TEST_P(SoundFormat, LoadsIntoASlotAndIsHeard)
{
    const Format& format = GetParam();
    program.forms.Samples->Select_Sample(5);
    TMainForm& editor = *program.forms.MainForm;
    dialogs.openAnswers.push_back(path);
    editor.FileOpenClick();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    EXPECT_EQ(originalSoundFile(slot(5).FileName()), path);
    EXPECT_EQ(slot(5).FormatInfo().bitsPerSample, 16);
    EXPECT_EQ(program.forms.slotBank->slot(5).baseFrequency, format.rate);
    EXPECT_EQ(editor.FrequencyTrackBar.position(), format.rate) << "the pitch bar reaches the sound's own rate";
    EXPECT_TRUE(editor.PlayButton.enabled());
    EXPECT_GT(heardPeak(slot(5)), kHeardPeak);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundFormat, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             std::string name = info.param.file;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST_F(SoundFormats, DitherIsTheSameForEveryConversionOfAFile)
{
    const Format& wide = kFormats[0];
    if (!test::canWrite(wide.format, wide.rate, wide.channels))
        GTEST_SKIP() << "this machine's libsndfile cannot write " << wide.file;
    const std::string path = make(wide);
    EXPECT_TRUE(convertSoundFile(path) == convertSoundFile(path));
}

// A WAV file the players play as it is: 8 or 16 bits, mono or stereo, also
// one with an empty data chunk (a valid "Blank.wav" may be one).
TEST_F(SoundFormats, APlainWaveIsNotConverted)
{
    const struct {
        const char* file;
        int frames;
    } cases[] = {{"plain.wav", 200}, {"silent.wav", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> data(static_cast<size_t>(c.frames) * 2, 3);
        folder.write(c.file, test::rawWav(WAVE_FORMAT_PCM, 1, 22050, 2, 16, data));
        bool converted = true;
        const TWave loaded = loadSoundFile(folder.file(c.file), &converted);
        EXPECT_FALSE(converted);
        EXPECT_EQ(loaded.FormatInfo().samplesPerSec, 22050u);
        EXPECT_EQ(std::vector<uint8_t>(loaded.Data(), loaded.Data() + loaded.Size()), data);
        const ImportedSound imported = importSoundFile(folder.file(c.file), folder.path());
        EXPECT_FALSE(imported.converted);
        EXPECT_EQ(imported.playable, folder.file(c.file));

        openSoundFile(slot(6), folder.file(c.file), folder.path());
        EXPECT_EQ(slot(6).FileName(), folder.file(c.file));
        EXPECT_EQ(slot(6).Size(), c.frames * 2);
        EXPECT_EQ(slot(6).Frequency(), 22050);
    }
    EXPECT_FALSE(folder.exists("temp/converted"));
}

// Setting a slot to the file it plays (as loading a pattern that names it
// does) neither opens nor converts the file again, even when the file has
// gone meanwhile: the slot keeps its sound, where it is, and its pan and
// volume.
TEST_F(SoundFormats, TheNameASlotHasChangesNothing)
{
    const std::string flac = folder.file("loop.flac");
    ASSERT_TRUE(test::writeSoundFile(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, tone(1000, 1, false)));
    TWave wave;
    wave.SetPCM(44100, 16, 1, std::vector<uint8_t>(2000, 5));
    wave.SaveToFile(folder.file("plain.wav"));
    for (const std::string& path : {flac, folder.file("plain.wav")}) {
        SCOPED_TRACE(path);
        TAudioFileStream& player = slot(9);
        openSoundFile(player, path, folder.path());
        const std::string held = player.FileName();
        player.SetPan(-700);
        player.SetVolume(-1200);
        player.SetPosition(400);
        std::filesystem::remove(path);
        EXPECT_NO_THROW(openSoundFile(player, path, folder.path())) << "the file is not looked at again";
        EXPECT_EQ(player.FileName(), held);
        EXPECT_EQ(player.Size(), 2000);
        EXPECT_EQ(player.Position(), 400);
        EXPECT_EQ(player.Pan(), -700);
        EXPECT_EQ(player.Volume(), -1200);
    }
}

// Whether a file must be converted is read from its header: a long clip
// in a WAV file the players play is never read whole.
TEST_F(SoundFormats, OpeningALongClipReadsOnlyItsHeader)
{
    constexpr uint32_t kClipBytes = 64u << 20;
    const std::string path = folder.file("long.wav");
    folder.write("long.wav", test::rawWav(WAVE_FORMAT_PCM, 2, 44100, 4, 16, {}, kClipBytes));
    std::filesystem::resize_file(path, 44 + kClipBytes);
    const int64_t before = test::bytesReadSoFar();
    ASSERT_GE(before, 0) << "this system does not count the bytes read";
    openSoundFile(slot(4), path, folder.path());
    EXPECT_LT(test::bytesReadSoFar() - before, 1 << 20);
    EXPECT_EQ(slot(4).Size(), static_cast<int32_t>(kClipBytes));
}

// A file that gives no sound is refused with its reason, and the slot is
// left holding no file: the sound it had before no longer plays.
TEST_F(SoundFormats, RefusalsSayWhyAndLeaveTheSlotWithoutAFile)
{
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    TMakit& maker = *program.forms.Makit;
    program.forms.Samples->Select_Sample(2);
    TMainForm& editor = *program.forms.MainForm;
    const TWave before = maker.DXWaveList1.Items().Items(3).Wave();
    TWave held;
    held.SetPCM(44100, 16, 1, std::vector<uint8_t>(88200, 0x40));
    held.SaveToFile(folder.file("held.wav"));

    folder.write("noise.flac", "this is no sound file at all");
    test::writeSoundFile(folder.file("fast.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 250000, 1, tone(100, 1, false));
    test::writeSoundFile(folder.file("surround.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 3, tone(100, 3, false));
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"noise.flac", "Wave is invalid"},
        {"fast.wav",
         "The sound file " + folder.file("fast.wav")
             + " plays at 250000 frames per second; Drumtide plays sounds at 100 to 200000 frames per second"},
        {"surround.wav",
         "The sound file " + folder.file("surround.wav") + " has 3 channels; Drumtide plays mono and stereo sounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.openAnswers.push_back(folder.file(c.file));
        test::expectError<EWaveStreamError>([&] { maker.GetButtonTag(2); }, c.message);
        EXPECT_TRUE(maker.DXWaveList1.Items().Items(3).Wave() == before);
        EXPECT_EQ(maker.SamplePaths[3], "Blank.wav");

        dialogs.openAnswers.push_back(folder.file("held.wav"));
        editor.FileOpenClick();
        ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        slot(2).SetPosition(0);
        slot(2).Play();
        dialogs.openAnswers.push_back(folder.file(c.file));
        test::expectError<EWaveStreamError>([&] { editor.FileOpenClick(); }, c.message);
        EXPECT_FALSE(editor.PlayButton.enabled());
        EXPECT_EQ(slot(2).FileName(), "");
        EXPECT_EQ(slot(2).WaveStream(), nullptr);
        EXPECT_FALSE(slot(2).Playing());
        sound.now();
        const uint64_t from = sound.frames();
        sound.pullUntil(from + sound.latency() + kFrames);
        EXPECT_EQ(sound.peakLeft(from + sound.latency(), sound.frames()), 0) << "the sound held before is not heard";
    }
    EXPECT_FALSE(folder.exists("temp/converted"));
}

} // namespace
} // namespace dt
