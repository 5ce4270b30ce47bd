/*
 * Tests TWave: reading and writing RIFF WAVE files, reading and setting single samples, and mixing
 * sounds with AddWave. Helpers build files byte by byte in little-endian order, so each case sets
 * chunk order, sizes and fmt fields exactly. load writes the bytes to the temp folder and loads
 * them into an image passed by value, which lets a test see what a failed or partial load leaves
 * unchanged. FileBacked points the output image at a work file, to check that mixing through that
 * file gives the same bytes as mixing in memory.
 */
#include "TempFolder.h"

#include "common/Errors.h"
#include "render/MixMath.h"
#include "render/WavAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dt {
namespace {

using wavaudio::TWave;

std::string le16(uint16_t v)
{
    // Low byte first, then high byte.
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v)
{
    // Low 16 bits first, so 36 becomes the bytes 36, 0, 0, 0.
    return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16));
}

std::string chunk(const std::string& id, const std::string& body)
{
    // Writes no pad byte after an odd-sized body, so the next chunk starts right after it.
    return id + le32(static_cast<uint32_t>(body.size())) + body;
}

std::string fmtBody(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align = 0)
{
    // By default, one frame's bytes: 2 channels x 16 bits / 8 = 4.
    if (align == 0)
        align = static_cast<uint16_t>(channels * bits / 8);
    // Format tag 1 (PCM), then channels, rate, bytes per second (rate x align), block align and
    // bits.
    return le16(1) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

std::string samples16(const std::vector<int16_t>& values)
{
    std::string bytes;
    for (int16_t v : values)
        bytes += le16(static_cast<uint16_t>(v));
    return bytes;
}

// A RIFF WAVE file of the given chunks; the RIFF size covers them unless
// another is given.
std::string riff(const std::string& chunks, int64_t riffSize = -1)
{
    // The default RIFF size counts "WAVE" plus the chunks, which is 4 more than the chunks alone.
    const auto size = riffSize < 0 ? static_cast<uint32_t>(chunks.size() + 4) : static_cast<uint32_t>(riffSize);
    return "RIFF" + le32(size) + "WAVE" + chunks;
}

class WavAudio : public ::testing::Test {
protected:
    test::TempFolder folder;

    // The image is taken by value, so a test can pass in an already loaded image and see which of
    // its fields a new load overwrites.
    TWave load(const std::string& bytes, TWave wave = {})
    {
        folder.write("in.wav", bytes);
        wave.LoadFromFile(folder.file("in.wav"));
        return wave;
    }
};

TEST_F(WavAudio, ANewImageSavesAs44Bytes)
{
    TWave wave;
    wave.SaveToFile(folder.file("empty.wav"));
    // 36 = "WAVE" (4) + the fmt chunk (8 + 16) + the data header (8). With "RIFF" and its size
    // that makes 44 bytes.
    const std::string expected = "RIFF" + le32(36) + "WAVEfmt " + le32(16) + fmtBody(2, 44100, 16) + "data" + le32(0);
    EXPECT_EQ(folder.read("empty.wav"), expected);
    EXPECT_EQ(expected.size(), 44u);
}

TEST_F(WavAudio, ChunksAreWalkedAsTheyCome)
{
    // Five mono 16-bit samples: 10 bytes of data.
    const std::string data = chunk("data", samples16({1, 2, 3, 4, 5}));
    struct Case {
        const char* what;
        std::string file;
        uint16_t channels;
        int64_t count;
    };
    const Case cases[] = {
        {"fmt, another chunk, data", riff(chunk("fmt ", fmtBody(1, 22050, 16)) + chunk("LIST", "abcd") + data), 1, 5},
        // The count uses the block align held before the late "fmt ":
        // Round(10 / 4) = 2.
        {"fmt after data", riff(data + chunk("fmt ", fmtBody(1, 22050, 16))), 1, 2},
        {"an 18-byte fmt", riff(chunk("fmt ", fmtBody(1, 22050, 16) + le16(0)) + data), 1, 5},
        {"odd chunks are not padded", riff(chunk("fmt ", fmtBody(1, 22050, 16)) + chunk("odd ", "xyz") + data), 1, 5},
        {"a RIFF size that ends before data", riff(chunk("fmt ", fmtBody(1, 22050, 16)) + data, 4 + 24), 1, 0},
        {"a negative chunk size ends the walk",
         riff(chunk("fmt ", fmtBody(1, 22050, 16)) + "junk" + le32(0xFFFFFFF0u) + data), 1, 0},
        {"a block align of 0 holds no frames",
         riff(chunk("fmt ", le16(1) + le16(1) + le32(22050) + le32(44100) + le16(0) + le16(16)) + data), 1, 0},
    };
    for (const Case& c : cases) {
        const TWave wave = load(c.file);
        EXPECT_EQ(wave.Channels, c.channels) << c.what;
        EXPECT_EQ(wave.SampleCount, c.count) << c.what;
        EXPECT_EQ(wave.SampleRate, 22050) << c.what;
    }
}

TEST_F(WavAudio, WhatAFileDoesNotSupplyKeepsItsValue)
{
    const TWave loaded = load(riff(chunk("fmt ", fmtBody(1, 22050, 8)) + chunk("data", "abcdef")));
    ASSERT_EQ(loaded.SampleCount, 6);

    for (const std::string& other :
         {std::string("not a wave at all"), std::string("RIFF") + le32(4) + "AVI ", std::string()}) {
        // A file that is not a wave, a RIFF of another type, and an empty file must each leave
        // every field as it was.
        const TWave kept = load(other, loaded);
        EXPECT_TRUE(kept.SameContent(loaded)) << other;
    }
    // A short "fmt " replaces only its leading bytes; no "data" keeps the data.
    const TWave partly = load(riff(chunk("fmt ", le16(1) + le16(2))), loaded);
    EXPECT_EQ(partly.Channels, 2);
    EXPECT_EQ(partly.SampleRate, 22050);
    EXPECT_EQ(partly.Data, loaded.Data);
    EXPECT_EQ(partly.SampleCount, 6);
}

TEST_F(WavAudio, DamagedAndMissingFilesAreReported)
{
    TWave wave;
    EXPECT_THROW(wave.LoadFromFile(folder.file("missing.wav")), EFOpenError);
    // A data chunk announcing 2 GB in a file of a few bytes: reported, and
    // nothing of that size is reserved.
    EXPECT_THROW(load(riff(chunk("fmt ", fmtBody(2, 44100, 16)) + "data" + le32(0x7FFFFFF0u) + "abcd")), EReadError);
    // Cuts the file 14 bytes into the fmt chunk: its id, size and 6 of the 16 body bytes.
    EXPECT_THROW(load(riff(chunk("fmt ", fmtBody(2, 44100, 16)).substr(0, 14))), EReadError);
}

TEST_F(WavAudio, SamplesByChannelAndFrame)
{
    TWave mono = load(riff(chunk("fmt ", fmtBody(1, 44100, 16)) + chunk("data", samples16({10, -20, 30}))));
    // GetSample takes (channel, frame).
    EXPECT_EQ(mono.GetSample(0, 1), -20);
    // Channel 1 of a mono image is the next frame's sample; at the last
    // frame there is nothing after it.
    EXPECT_EQ(mono.GetSample(1, 0), -20);
    EXPECT_EQ(mono.GetSample(1, 2), 0);
    // Channel 2 reads 0 even though index 2 holds data.
    EXPECT_EQ(mono.GetSample(2, 0), 0);
    EXPECT_EQ(mono.GetSample(0, 3), 0);
    EXPECT_EQ(mono.GetSample(0, -1), 0);

    TWave bytes = load(riff(chunk("fmt ", fmtBody(1, 8000, 8)) + chunk("data", std::string{'\0', '\x80', '\xFF'})));
    // An 8-bit byte b reads as (b - 128) x 255: 0 gives -32640 and 255 gives 32385.
    EXPECT_EQ(bytes.GetSample(0, 0), -32640);
    EXPECT_EQ(bytes.GetSample(0, 1), 0);
    EXPECT_EQ(bytes.GetSample(0, 2), 32385);
    struct Write {
        int32_t value;
        uint8_t stored;
    };
    for (const Write w :
         {Write{-32640, 0}, Write{0, 128}, Write{32385, 255}, Write{382, 129}, Write{383, 130}, Write{-32767, 0}}) {
        bytes.SetSample(0, 0, w.value);
        EXPECT_EQ(bytes.Data[0], w.stored) << w.value;
    }
    // Writes to a frame or channel out of range are ignored and do not grow the data.
    bytes.SetSample(0, -1, 5);
    bytes.SetSample(3, 0, 5);
    EXPECT_EQ(bytes.Data.size(), 3u);
}

TEST_F(WavAudio, PanLaw)
{
    struct Case {
        double pan, left, right;
    };
    // A positive pan lowers the left gain by the pan and a negative pan lowers the right, with
    // both gains held between 0 and 1. So 0.5 gives left 0.5, and -0.25 gives right 0.75.
    for (const Case c : {Case{0, 1, 1}, Case{0.5, 0.5, 1}, Case{1, 0, 1}, Case{2, 0, 1}, Case{-0.25, 1, 0.75},
                         Case{-1, 1, 0}, Case{-2, 1, 0}}) {
        const wavaudio::PanGains gains = wavaudio::panGains(c.pan);
        EXPECT_DOUBLE_EQ(gains.left, c.left) << c.pan;
        EXPECT_DOUBLE_EQ(gains.right, c.right) << c.pan;
    }
    TWave source = load(riff(chunk("fmt ", fmtBody(2, 44100, 16)) + chunk("data", samples16({1000, 1000}))));
    TWave out;
    // The arguments after the source are rate, volume, pan and start in seconds. This add places
    // 1000 at frame 0 with pan 0.5: left 500, right 1000.
    out.AddWave(&source, 44100, 1.0, 0.5, 0);
    // Half volume with pan -2 at 1 s, frame 44100: left 500, right 0.
    out.AddWave(&source, 44100, 0.5, -2, 1.0);
    EXPECT_EQ(out.GetSample(0, 0), 500);
    EXPECT_EQ(out.GetSample(1, 0), 1000);
    EXPECT_EQ(out.GetSample(0, 44100), 500);
    EXPECT_EQ(out.GetSample(1, 44100), 0);
}

TEST_F(WavAudio, AMonoSourceAtHalfTheRate)
{
    std::vector<int16_t> values;
    for (int i = 0; i < 22050; ++i)
        values.push_back(static_cast<int16_t>(2 * (i % 1000)));
    TWave source = load(riff(chunk("fmt ", fmtBody(1, 22050, 16)) + chunk("data", samples16(values))));

    TWave out;
    // Added at 1 s. 22050 source frames at 22050 Hz fill two seconds of output, ending at 44100 +
    // 44100 = 88200.
    out.AddWave(&source, 22050, 1.0, 0, 1.0);
    EXPECT_EQ(out.SampleCount, 88200);
    EXPECT_EQ(out.GetSample(0, 44099), 0);
    EXPECT_EQ(out.GetSample(0, 44100), 0);
    for (int j : {1, 777, 11000}) {
        EXPECT_EQ(out.GetSample(0, 44100 + 2 * j), values[static_cast<size_t>(j)]) << j;
        // The right channel is the same sound one source frame ahead.
        EXPECT_EQ(out.GetSample(1, 44100 + 2 * j), values[static_cast<size_t>(j + 1)]) << j;
        // Between two source frames, their mean.
        EXPECT_EQ(out.GetSample(0, 44100 + 2 * j + 1),
                  (values[static_cast<size_t>(j)] + values[static_cast<size_t>(j + 1)]) / 2)
            << j;
    }

    TWave octave;
    octave.AddWave(&source, 44100, 1.0, 0, 1.0);
    // Given rate 44100, the same 22050 frames last half a second: 44100 + 22050.
    EXPECT_EQ(octave.SampleCount, 44100 + 22050);
}

TEST_F(WavAudio, SumsClipAtPlusAndMinus32767)
{
    for (int16_t full : {int16_t(32767), int16_t(-32768)}) {
        TWave source = load(riff(chunk("fmt ", fmtBody(2, 44100, 16)) + chunk("data", samples16({full, full}))));
        TWave out;
        out.AddWave(&source, 44100, 1.0, 0, 0);
        out.AddWave(&source, 44100, 1.0, 0, 0);
        // Doubled 32767 clips to 32767. Doubled -32768 clips to -32767, not -32768.
        EXPECT_EQ(out.GetSample(0, 0), full > 0 ? 32767 : -32767);
        EXPECT_EQ(out.GetSample(1, 0), full > 0 ? 32767 : -32767);
    }
}

class FileBacked : public WavAudio {
protected:
    TWave out;
    void SetUp() override
    {
        // The work file's name is set before file use is switched on.
        out.FileName = folder.file("work.tmp");
        out.SetUseFile(true);
    }
    TWave sound(const std::vector<int16_t>& stereo)
    {
        return load(riff(chunk("fmt ", fmtBody(2, 44100, 16)) + chunk("data", samples16(stereo))));
    }
};

TEST_F(FileBacked, AGapBeforeALateSoundIsSilence)
{
    // Two stereo frames, then one stereo frame added 20 s later.
    TWave first = sound({100, 100, 200, 200});
    TWave second = sound({300, 300});
    out.AddWave(&first, 44100, 1.0, 0, 0);
    out.AddWave(&second, 44100, 1.0, 0, 20.0);
    // The second sound starts at 20 x 44100 = 882000 and lasts one frame.
    EXPECT_EQ(out.SampleCount, 20 * 44100 + 1);
    EXPECT_EQ(out.WindowStart, TWave::NoWindow);
    const std::string work = folder.read("work.tmp");
    // Each stereo 16-bit frame takes 4 bytes in the work file.
    ASSERT_EQ(work.size(), (20 * 44100 + 1) * 4u);
    EXPECT_EQ(work.substr(0, 8), samples16({100, 100, 200, 200}));
    // Every frame between the first sound and the late one is zero bytes.
    EXPECT_EQ(work.find_first_not_of('\0', 8), 20 * 44100 * 4u);
    EXPECT_EQ(out.GetSample(1, 20 * 44100), 300);
}

TEST_F(FileBacked, ALongSoundCrossesTheWindowWithoutASeam)
{
    std::vector<int16_t> stereo;
    for (int f = 0; f < 700000; ++f) {
        stereo.push_back(static_cast<int16_t>(f % 30000 - 15000));
        stereo.push_back(static_cast<int16_t>(15000 - f % 29000));
    }
    TWave long1 = sound(stereo);
    TWave inMemory;
    out.AddWave(&long1, 44100, 0.75, 0.25, 0.5);
    // The first write opened the window at frame 22050; around its end the
    // samples follow the sound.
    // The window is 500 000 frames.  Source frame n = 500 000 + k has the
    // left sample n % 30000 - 15000 = 5000 + k; volume 0.75 and the left
    // gain of pan 0.25, 0.75, make it 5000 x 0.5625 = 2812.5 + 0.5625 k,
    // rounded half to even.
    const int64_t edge = 22050 + 500000;
    const struct {
        int64_t k;
        int16_t left;
    } nearEdge[] = {
        {-2, 2811}, {-1, 2812}, {0, 2812}, {1, 2813}, {2, 2814},
    };
    for (const auto& c : nearEdge)
        EXPECT_EQ(out.GetSample(0, edge + c.k), c.left) << c.k;
    // The same add into an image that stays in memory, to compare against.
    inMemory.AddWave(&long1, 44100, 0.75, 0.25, 0.5);
    for (TWave* image : {&out, &inMemory})
        image->AddWave(&long1, 32000, 0.5, -0.5, 3.0);
    out.SaveToFile(folder.file("file.wav"));
    inMemory.SaveToFile(folder.file("memory.wav"));
    const std::string fromFile = folder.read("file.wav");
    // 44 header bytes plus 4 bytes per stereo frame.
    EXPECT_EQ(fromFile.size(), static_cast<size_t>(44 + out.SampleCount * 4));
    // Going through the work file must change no byte compared with the in-memory mix.
    EXPECT_TRUE(fromFile == folder.read("memory.wav"));
}

// A sibling that cannot be made is among WriteFailureTest's cases for every
// writer.
TEST_F(WavAudio, SavingReplacesAFileWholeOrNotAtAll)
{
    folder.write("out.wav", "old");
    TWave wave;
    std::filesystem::create_directory(folder.file("folder.wav"));
    // Saving onto a folder fails and must leave the folder as it was, with no ".saving" sibling
    // left behind.
    EXPECT_THROW(wave.SaveToFile(folder.file("folder.wav")), EWriteError);
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("folder.wav")));
    EXPECT_FALSE(folder.exists("folder.wav.saving"));

    wave.SaveToFile(folder.file("out.wav"));
    // The old three-byte file is replaced whole by the 44-byte empty image.
    EXPECT_EQ(folder.read("out.wav").size(), 44u);
}

TEST_F(WavAudio, DurationIsCountOverRate)
{
    // 8000 bytes of mono 16-bit data is 4000 frames, and 4000 / 8000 Hz = 0.5 s.
    TWave wave = load(riff(chunk("fmt ", fmtBody(1, 8000, 16)) + chunk("data", std::string(8000, '\0'))));
    EXPECT_DOUBLE_EQ(wave.Duration(), 0.5);
}

} // namespace
} // namespace dt
