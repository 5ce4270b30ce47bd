/*
 * Checks rendering to FLAC, Ogg Vorbis and MP3 through the program's render handler, where the
 * output name's extension picks the type, against the WAV render of the same song. The fixture
 * adds a Sine sound to the kit, and SetUp builds pattern a with 40 loops, long enough to be
 * stopped while encoding, plus a sine pattern for the lossy tests. FLAC must match the WAV samples
 * exactly, lossy files only in length and per-channel energy, and a stop during encoding must
 * leave a decodable file whose samples begin the WAV's. The last test checks how renderFileTypeOf
 * maps names to types.
 */
#include "RenderRig.h"
#include "SoundFiles.h"

#include "render/CompressedRender.h"

#include <cmath>

namespace dt {
namespace {

using test::cell;
using test::TestPattern;

class CompressedRender : public test::RenderRig {
protected:
    // A tone lossy codecs keep: a tenth of a second at 441 Hz.
    std::vector<std::pair<std::string, TWave>> kitSounds() override
    {
        // 4410 frames at 44100 Hz is 0.1 s; 441 Hz gives 100 frames a cycle, 44.1 cycles in all,
        // at amplitude 8000.
        std::vector<int16_t> samples;
        for (int f = 0; f < 4410; ++f)
            samples.push_back(static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 441 * f / 44100.0)));
        auto sounds = RenderRig::kitSounds();
        sounds.push_back({"Sine", test::pcm16(44100, 1, samples)});
        return sounds;
    }

    void SetUp() override
    {
        RenderRig::SetUp();
        TestPattern pattern("a");
        pattern.loops = 40;
        for (int step = 1; step <= 16; ++step) {
            // Levels vary with the step: step 1 is '2', step 8 is '9', step 9 wraps to '1', step
            // 16 is '8'.
            pattern.cells[{step, 1}] = cell("Tone", static_cast<char>('1' + step % 9));

            // Snare only on steps 4, 8, 12 and 16, where step % 4 is 0.
            pattern.cells[{step, 2}] = step % 4 ? "" : cell("Snare", '5');
            pattern.cells[{step, 3}] = cell("Kick");
        }
        s->DXWaveList1.Items().Items(kitIndex("Snare")).SetPan(-900);
        addPattern(pattern);
        TestPattern sine("sine");
        sine.loops = 20;
        for (int step = 1; step <= 16; step += 2)
            sine.cells[{step, 4}] = cell("Sine", static_cast<char>('1' + step % 5));
        folder.write("sine.pat", test::patternText(sine));
    }

    std::vector<int16_t> wavSamples()
    {
        render("song.wav");
        return test::readRendered(folder.file("song.wav")).samples;
    }

    // Queues the output name for the save dialog; a dialog error is recorded, not fatal, so the
    // decoded file is still returned and compared.
    test::DecodedSound renderAs(const std::string& file)
    {
        dialogs.saveAnswers.push_back(folder.file(file));
        s->RendorClick();
        EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        return test::readSoundFile(folder.file(file));
    }
};

TEST_F(CompressedRender, FlacHoldsTheWavSamplesExactly)
{
    const std::vector<int16_t> wav = wavSamples();
    // Enough samples to show that the whole song was written, not just its start.
    ASSERT_GT(wav.size(), 100000u);
    const test::DecodedSound flac = renderAs("song.flac");
    EXPECT_EQ(flac.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ(flac.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(flac.rate, 44100);
    EXPECT_EQ(flac.channels, 2);
    EXPECT_TRUE(flac.samples == wav);
    // The render must not leave its work file behind, and the button disabled during rendering
    // must be enabled again.
    EXPECT_FALSE(folder.exists("work1.tmp"));
    EXPECT_TRUE(s->BitBtn3.enabled());
}

TEST_F(CompressedRender, LossyTypesKeepTheLengthAndLevel)
{
    // All to the left: the right channel must stay silent.
    s->SongList.assignItems({"sine"});
    s->DXWaveList1.Items().Items(kitIndex("Sine")).SetPan(-2000);
    const std::vector<int16_t> wav = wavSamples();
    const struct {
        const char* file;
        int type;
    } cases[] = {{"song.ogg", SF_FORMAT_OGG}, {"song.OGA", SF_FORMAT_OGG}, {"song.mp3", SF_FORMAT_MPEG}};
    for (const auto& c : cases) {
        // A type whose encoder is not available is skipped, so the test passes on builds without
        // it.
        if (!renderFileTypeAvailable(renderFileTypeOf(c.file)))
            continue;
        SCOPED_TRACE(c.file);
        const test::DecodedSound sound = renderAs(c.file);
        EXPECT_EQ(sound.format & SF_FORMAT_TYPEMASK, c.type);
        EXPECT_EQ(sound.channels, 2);
        // Encoders may pad the ends by a frame block.
        EXPECT_NEAR(static_cast<double>(sound.samples.size()), static_cast<double>(wav.size()), 2 * 4608);
        // Sums the squares of one channel of interleaved stereo: channel 0 uses indices 0, 2, 4
        // and so on, channel 1 uses 1, 3, 5.
        auto energy = [](const std::vector<int16_t>& samples, size_t channel) {
            double sum = 0;
            for (size_t i = channel; i < samples.size(); i += 2)
                sum += static_cast<double>(samples[i]) * samples[i];
            return sum;
        };
        EXPECT_EQ(energy(wav, 1), 0.0);
        // Left within 10% of the WAV's energy; right below 1% of the WAV's left energy, since the
        // WAV's right is exactly silent.
        EXPECT_NEAR(energy(sound.samples, 0) / energy(wav, 0), 1.0, 0.1);
        EXPECT_LT(energy(sound.samples, 1) / energy(wav, 0), 0.01);
    }
}

TEST_F(CompressedRender, StopWhileEncodingKeepsAWholeShorterFile)
{
    const std::vector<int16_t> wav = wavSamples();
    int encodingPolls = 0;
    // The program calls this while it works; on the second call during which Label2 reads
    // "Encoding", the stop handler runs.
    form1->ProcessMessages = [&] {
        if (form1->Label2.caption() == "Encoding" && ++encodingPolls == 2)
            s->BitBtn4Click();
    };
    const test::DecodedSound flac = renderAs("stopped.flac");
    EXPECT_EQ(flac.channels, 2);
    EXPECT_LT(flac.samples.size(), wav.size());
    // The shorter file must be the WAV's samples from the start, with nothing lost or altered
    // before the stop.
    EXPECT_TRUE(std::equal(flac.samples.begin(), flac.samples.end(), wav.begin()));
    EXPECT_TRUE(s->BitBtn3.enabled());
    EXPECT_FALSE(form1->window.visible());
    EXPECT_FALSE(s->ProgressBar1.visible());
}

TEST(RenderFileTypes, TheExtensionPicksTheType)
{
    const struct {
        const char* path;
        RenderFileType type;
    } cases[] = {
        {"a.wav", RenderFileType::Wav},       {"a.WAV", RenderFileType::Wav},       {"a", RenderFileType::Wav},
        {"a.flac.wav", RenderFileType::Wav},  {"a.FLAC", RenderFileType::Flac},     {"dir.ogg/a", RenderFileType::Wav},
        {"a.ogg", RenderFileType::OggVorbis}, {"a.oga", RenderFileType::OggVorbis}, {"a.Mp3", RenderFileType::Mp3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renderFileTypeOf(c.path), c.type) << c.path;
}

} // namespace
} // namespace dt
