#include "ProgramTest.h"
#include "SoundFiles.h"

#include "common/Errors.h"
#include "kits/KitMaker.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "sound/AudioStream.h"
#include "sound/ConvertedSounds.h"
#include "sound/SoundFileImport.h"
#include "sound/Wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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

constexpr int kFrames = 4410;

class SoundFormats : public test::ProgramTest {
protected:
    // The fixture of a format, or "" when this machine cannot write it.
    std::string make(const Format& format)
    {
        if (!test::canWrite(format.format, format.rate, format.channels))
            return {};
        const bool floating = (format.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
        const std::string path = folder.file(format.file);
        EXPECT_TRUE(test::writeSoundFile(path, format.format, format.rate, format.channels,
                                         tone(kFrames, format.channels, floating)))
            << format.file;
        return path;
    }

    TAudioFileStream& slot(int i) { return *program.forms.MainForm->SampleStreams[static_cast<size_t>(i)]; }
};

TEST_F(SoundFormats, EachConvertsToSixteenBitsAtItsOwnRateAndChannels)
{
    for (const Format& format : kFormats) {
        const std::string path = make(format);
        if (path.empty())
            continue;
        SCOPED_TRACE(format.file);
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
            continue;
        }
        const bool floating = (format.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT;
        const std::vector<double> expected = tone(kFrames, format.channels, floating);
        ASSERT_EQ(samples.size(), expected.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            const double ideal =
                std::clamp(std::nearbyint(std::clamp(expected[i], -1.0, 1.0) * 32768.0), -32768.0, 32767.0);
            ASSERT_LE(std::abs(samples[i] - ideal), format.tolerance + (format.tolerance ? 0.0 : 1.0))
                << "sample " << i;
        }
        if (floating) {
            EXPECT_EQ(samples[0], 32767);
            EXPECT_EQ(samples[1], -32768);
        }
    }
}

TEST_F(SoundFormats, DitherIsTheSameForEveryConversionOfAFile)
{
    const std::string path = make(kFormats[0]);
    EXPECT_TRUE(convertSoundFile(path) == convertSoundFile(path));
}

TEST_F(SoundFormats, EachLoadsIntoAKitRowAndPlays)
{
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    TMakit& maker = *program.forms.Makit;
    for (const Format& format : kFormats) {
        const std::string path = make(format);
        if (path.empty())
            continue;
        SCOPED_TRACE(format.file);
        dialogs.openAnswers.push_back(path);
        maker.GetButtonTag(2);
        ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        const TWave& stored = maker.DXWaveList1.Items().Items(3).Wave();
        EXPECT_TRUE(stored == convertSoundFile(path));
        // "Listern" plays the converted copy, which names its original.
        EXPECT_NE(maker.SamplePaths[3], path);
        EXPECT_EQ(originalSoundFile(maker.SamplePaths[3]), path);
        maker.PlayClick();
        EXPECT_TRUE(maker.Player->Playing());
        maker.Player->Stop();
    }
}

TEST_F(SoundFormats, EachLoadsIntoASlotAndPlays)
{
    program.forms.Samples->Select_Sample(5);
    TMainForm& editor = *program.forms.MainForm;
    for (const Format& format : kFormats) {
        const std::string path = make(format);
        if (path.empty())
            continue;
        SCOPED_TRACE(format.file);
        dialogs.openAnswers.push_back(path);
        editor.FileOpenClick();
        ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        EXPECT_EQ(originalSoundFile(slot(5).FileName()), path);
        EXPECT_EQ(slot(5).FormatInfo().bitsPerSample, 16);
        EXPECT_EQ(editor.FrequencyTrackBar.position(), std::min(format.rate, 44100));
        EXPECT_EQ(editor.BaseFrequencies[5], format.rate);
        EXPECT_TRUE(editor.PlayButton.enabled());
        slot(5).SetPosition(0);
        slot(5).Play();
        EXPECT_TRUE(slot(5).Playing());
        slot(5).Stop();
    }
}

TEST_F(SoundFormats, APlainWaveIsNotConverted)
{
    TWave wave;
    wave.SetPCM(22050, 16, 1, std::vector<uint8_t>(400, 3));
    wave.SaveToFile(folder.file("plain.wav"));
    const ImportedSound sound = importSoundFile(folder.file("plain.wav"), folder.path());
    EXPECT_FALSE(sound.converted);
    EXPECT_EQ(sound.playable, folder.file("plain.wav"));
    EXPECT_TRUE(sound.wave == wave);
    EXPECT_FALSE(folder.exists("temp/converted"));
}

// The copy of a file keeps its name: opening the file again after it
// changed must not leave the player on the old copy it still holds open.
TEST_F(SoundFormats, OpeningAChangedFileAgainPlaysItsNewSound)
{
    const std::string path = folder.file("loop.flac");
    TAudioFileStream& player = slot(9);
    int size = 0;
    for (const int frames : {1000, 3000}) {
        ASSERT_TRUE(test::writeSoundFile(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, tone(frames, 1, false)));
        openSoundFile(player, path, folder.path());
        EXPECT_EQ(originalSoundFile(player.FileName()), path);
        EXPECT_GT(player.Size(), size);
        size = player.Size();
    }
    EXPECT_EQ(size, 3000 * 2);
    openSoundFile(player, "blank.WAV", folder.path());
    EXPECT_EQ(player.FileName(), "blank.WAV");
}

TEST_F(SoundFormats, RefusalsSayWhyAndChangeNothing)
{
    dialogs.answers.push_back(UserDialogs::Answer::No);
    s->KitMakeClick();
    TMakit& maker = *program.forms.Makit;
    program.forms.Samples->Select_Sample(2);
    TMainForm& editor = *program.forms.MainForm;
    const TWave before = maker.DXWaveList1.Items().Items(3).Wave();

    folder.write("noise.flac", "this is no sound file at all");
    test::writeSoundFile(folder.file("fast.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 250000, 1, tone(100, 1, false));
    test::writeSoundFile(folder.file("surround.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 3, tone(100, 3, false));
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"noise.flac", "Cannot read the sound file " + folder.file("noise.flac") + ": "},
        {"fast.wav",
         "The sound file " + folder.file("fast.wav")
             + " plays at 250000 frames per second; Drumtide plays sounds at 100 to 200000 frames per second"},
        {"surround.wav",
         "The sound file " + folder.file("surround.wav") + " has 3 channels; Drumtide plays mono and stereo sounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.openAnswers.push_back(folder.file(c.file));
        try {
            maker.GetButtonTag(2);
            ADD_FAILURE() << "loaded";
        } catch (const EWaveStreamError& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message);
        }
        EXPECT_TRUE(maker.DXWaveList1.Items().Items(3).Wave() == before);
        EXPECT_EQ(maker.SamplePaths[3], "Blank.wav");

        dialogs.openAnswers.push_back(folder.file(c.file));
        EXPECT_THROW(editor.FileOpenClick(), EWaveStreamError);
        EXPECT_FALSE(editor.PlayButton.enabled());
    }
    EXPECT_FALSE(folder.exists("temp/converted"));
}

} // namespace
} // namespace dt
