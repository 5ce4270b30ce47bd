/*
 * Checks how TWave turns RIFF WAVE bytes into a format block and a data block, and back again.
 * Small helpers build images chunk by chunk, with an optional false length per chunk. Other
 * helpers load those bytes through a MemoryStream, save a wave back to bytes, and copy its two
 * blocks out for comparison. The tests cover chunk order, damaged or truncated input and the
 * exception class and message each gives, and the exact saved layout with its trailing zero byte.
 * They also cover data capacity in 8096-byte blocks, resizing, Assign, and the errors for opening
 * and creating files.
 */
#include "common/Errors.h"
#include "common/Stream.h"
#include "sound/Wave.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace dt {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes value as four bytes, lowest first, as in the little-endian length fields of a RIFF
// header; 0x12345678 becomes 78 56 34 12.
void appendU32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendText(Bytes& out, const char* text)
{
    // Copies the characters without the terminating zero, so a four-letter chunk id adds exactly
    // four bytes.
    out.insert(out.end(), text, text + std::strlen(text));
}

// One chunk for a test image; id is copied as text and needs exactly four characters to keep each
// chunk header eight bytes long.
struct Chunk {
    const char* id;
    Bytes payload;
    // The length written in the chunk header; by default the payload's.
    int64_t announced = -1;
};

// A RIFF WAVE file assembled chunk by chunk, lengths unpadded.
Bytes riffFile(const std::vector<Chunk>& chunks)
{
    Bytes out;
    appendText(out, "RIFF");
    // The overall RIFF length is written as zero, and the tests below still expect these images to
    // load.
    appendU32(out, 0);
    appendText(out, "WAVE");
    for (const Chunk& chunk : chunks) {
        appendText(out, chunk.id);
        // A negative announced value writes the real payload size; a non-negative one lets a case
        // claim more bytes than follow, such as 11 for a 10-byte payload. No pad byte follows an
        // odd payload.
        appendU32(out, static_cast<uint32_t>(chunk.announced >= 0 ? chunk.announced : int64_t(chunk.payload.size())));
        out.insert(out.end(), chunk.payload.begin(), chunk.payload.end());
    }
    return out;
}

Bytes pcmFormat()
{
    return makePCMWaveFormat(22050, 8, 1);
}

Bytes ramp(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

TWave loadBytes(const Bytes& bytes)
{
    MemoryStream stream(bytes);
    TWave wave;
    wave.LoadFromStream(stream);
    return wave;
}

Bytes saveBytes(const TWave& wave)
{
    MemoryStream stream;
    wave.SaveToStream(stream);
    return stream.Bytes();
}

Bytes formatOf(const TWave& wave)
{
    // Copies exactly FormatSize bytes, so any bytes past the standard fields also take part in
    // comparisons.
    return Bytes(wave.Format(), wave.Format() + wave.FormatSize());
}

Bytes dataOf(const TWave& wave)
{
    return Bytes(wave.Data(), wave.Data() + wave.Size());
}

// An exception of any other class is not caught here and reaches gtest as a test error.
template <class Error> void expectError(const std::function<void()>& action, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no error, expected \"" << message << "\"";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

TEST(WaveImage, ReadsFormatAndDataWhateverTheChunkOrder)
{
    const Bytes format = pcmFormat();
    const Bytes data = ramp(11);
    const struct {
        const char* what;
        std::vector<Chunk> chunks;
    } cases[] = {
        {"fmt then data", {{"fmt ", format}, {"data", data}}},
        {"data then fmt", {{"data", data}, {"fmt ", format}}},
        {"other chunks around",
         {{"LIST", ramp(5)}, {"fmt ", format}, {"fact", ramp(4)}, {"data", data}, {"smpl", ramp(9)}}},
        {"odd chunk before fmt, unpadded", {{"junk", ramp(3)}, {"fmt ", format}, {"data", data}}},
    };
    for (const auto& c : cases) {
        // Every ordering must give the same two blocks, so the load has to find both chunks
        // wherever they sit; the "junk" case also needs a 3-byte chunk with no pad byte to be
        // skipped correctly.
        const TWave wave = loadBytes(riffFile(c.chunks));
        EXPECT_EQ(formatOf(wave), format) << c.what;
        EXPECT_EQ(dataOf(wave), data) << c.what;
    }
}

TEST(WaveImage, FormatBlockKeepsExtraBytesAndFieldsReadLittleEndian)
{
    Bytes format = makePCMWaveFormat(44100, 16, 2);
    format.push_back(0xAB);
    format.push_back(0xCD);
    const TWave wave = loadBytes(riffFile({{"fmt ", format}, {"data", ramp(8)}}));
    // The two bytes after the standard fields stay in the format block.
    EXPECT_EQ(formatOf(wave), format);
    const WaveFormat fields = wave.FormatInfo();
    EXPECT_EQ(fields.formatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(fields.channels, 2);
    EXPECT_EQ(fields.samplesPerSec, 44100u);
    // 44100 samples per second times a 4-byte block (2 channels of 16 bits) gives 176400.
    EXPECT_EQ(fields.avgBytesPerSec, 176400u);
    EXPECT_EQ(fields.blockAlign, 4);
    EXPECT_EQ(fields.bitsPerSample, 16);
}

TEST(WaveImage, EmptyStreamGivesAnEmptyImage)
{
    TWave wave;
    wave.SetPCM(8000, 8, 1, ramp(10));
    MemoryStream empty;
    // An empty stream replaces the image that held 10 bytes instead of failing or keeping it.
    wave.LoadFromStream(empty);
    EXPECT_EQ(wave.FormatSize(), 0);
    EXPECT_EQ(wave.Size(), 0);
}

TEST(WaveImage, DamagedImagesFailWithTheirMessages)
{
    const Bytes format = pcmFormat();
    Bytes notRiff = riffFile({{"fmt ", format}, {"data", ramp(4)}});
    // Only the first tag changes, so the rest of the image stays well formed and the failure comes
    // from that tag alone; offset 8 below is the form tag.
    std::memcpy(notRiff.data(), "RIFX", 4);
    Bytes notWave = riffFile({{"fmt ", format}, {"data", ramp(4)}});
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    // Six bytes end inside the length field, before any form tag.
    const Bytes shortHeader = {'R', 'I', 'F', 'F', 0, 0};
    const struct {
        const char* what;
        Bytes bytes;
        bool readError;
        const char* message;
    } cases[] = {
        {"not RIFF", notRiff, false, "Wave is invalid"},
        {"not WAVE", notWave, false, "Wave is invalid"},
        {"header cut short", shortHeader, false, "Wave is invalid"},
        {"data shorter than announced", riffFile({{"fmt ", format}, {"data", ramp(10), 11}}), true,
         "Stream read error"},
        {"data announces 4 GB", riffFile({{"fmt ", format}, {"data", ramp(10), 0xFFFFFFF0}}), true,
         "Stream read error"},
        {"fmt shorter than announced", riffFile({{"fmt ", format, 40}}), true, "Stream read error"},
        {"fmt announces 4 GB", riffFile({{"fmt ", format, 0xFFFFFFFF}, {"data", ramp(4)}}), false, "Wave is invalid"},
        {"fmt announces 1 MB", riffFile({{"fmt ", Bytes(1 << 20)}, {"data", ramp(4)}}), false, "Wave is invalid"},
    };
    // readError picks the exception class: payloads shorter than their length give EReadError,
    // while tag and format-size checks give EWaveStreamError. The 1 MB case has all 1048576 bytes
    // present and still fails, so the format size has a limit below that.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.readError)
            expectError<EReadError>([&] { loadBytes(c.bytes); }, c.message);
        else
            expectError<EWaveStreamError>([&] { loadBytes(c.bytes); }, c.message);
    }
}

TEST(WaveImage, EveryPrefixOfAFileLoadsOrFailsCleanly)
{
    TWave source;
    source.SetPCM(11025, 16, 1, ramp(40));
    const Bytes full = saveBytes(source);
    for (size_t length = 0; length <= full.size(); ++length) {
        const Bytes prefix(full.begin(), full.begin() + static_cast<long>(length));
        try {
            const TWave wave = loadBytes(prefix);
            // A cut inside a chunk header reads as the end of the chunk list,
            // so a prefix loads whole or without data, never half a sound.
            EXPECT_TRUE(wave == source || wave.Size() == 0) << length;
        } catch (const Exception&) {
            // Only lengths 1 to size-2 may throw: an empty prefix loads as an empty image, and
            // dropping just the final pad byte must still load. For this 87-byte file (29 + 18 +
            // 40), throws are allowed at lengths 1 to 85.
            EXPECT_NE(length, 0u);
            EXPECT_LT(length, full.size() - 1);
        }
    }
}

TEST(WaveImage, SavedImageHasTheRiffLayout)
{
    TWave wave;
    wave.SetPCM(8000, 8, 1, {0x10, 0x20, 0x30});
    Bytes expected;
    appendText(expected, "RIFF");
    // 42 counts the form tag (4), two chunk headers (16), the 18-byte format, 3 data bytes and the
    // pad byte appended below.
    appendU32(expected, 21 + 18 + 3);
    appendText(expected, "WAVEfmt ");
    appendU32(expected, 18);
    const Bytes format = makePCMWaveFormat(8000, 8, 1);
    expected.insert(expected.end(), format.begin(), format.end());
    appendText(expected, "data");
    appendU32(expected, 3);
    expected.insert(expected.end(), {0x10, 0x20, 0x30, 0x00});
    EXPECT_EQ(saveBytes(wave), expected);
}

TEST(WaveImage, ImagesWithoutFormatOrDataSaveNothing)
{
    TWave noData;
    noData.SetPCM(8000, 8, 1, {});
    TWave noFormat;
    noFormat.SetSize(100);
    // The null entry checks that Assign(nullptr) also gives a copy that saves as zero bytes.
    const TWave* sources[] = {&noData, &noFormat, nullptr};
    for (const TWave* wave : sources) {
        TWave copy;
        copy.Assign(wave);
        // A wave missing either block writes nothing at all, not even the RIFF header.
        EXPECT_TRUE(saveBytes(copy).empty());
    }
}

TEST(WaveImage, SaveAndLoadReturnTheSameImage)
{
    const struct {
        int32_t formatSize;
        size_t dataSize;
    } cases[] = {{18, 1}, {16, 2}, {20, 8096}, {51, 8097}, {18, 40000}};
    for (const auto& c : cases) {
        TWave wave;
        const Bytes format = ramp(static_cast<size_t>(c.formatSize));
        wave.SetFormat(format.data(), c.formatSize);
        wave.SetSize(static_cast<int32_t>(c.dataSize));
        const Bytes data = ramp(c.dataSize);
        std::memcpy(wave.Data(), data.data(), data.size());
        const Bytes image = saveBytes(wave);
        // 29 is the 12 header bytes, two 8-byte chunk headers and one trailing zero, written even
        // after even data: a 16-byte format with 2 data bytes gives 47 bytes.
        EXPECT_EQ(image.size(), 29 + format.size() + data.size());
        EXPECT_EQ(image.back(), 0);
        // The format bytes are ramp values rather than a PCM header, so loading takes the block as
        // it is.
        EXPECT_TRUE(loadBytes(image) == wave) << c.formatSize << "/" << c.dataSize;
    }
}

TEST(WaveImage, ImageStartsAtTheStreamPosition)
{
    TWave wave;
    wave.SetPCM(8000, 8, 2, ramp(6));
    MemoryStream stream(Bytes{1, 2, 3});
    // Saving starts after the three bytes already there and leaves the position at the end;
    // loading from position 3 reads the image back.
    stream.Seek(0, Stream::Origin::End);
    wave.SaveToStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    stream.SetPosition(3);
    TWave back;
    back.LoadFromStream(stream);
    EXPECT_TRUE(back == wave);
}

TEST(WaveImage, DataCapacityIsWholeBlocksOf8096Bytes)
{
    const struct {
        int32_t size;
        int64_t capacity;
    } cases[] = {{0, 0}, {1, 8096}, {8096, 8096}, {8097, 16192}, {3 * 8096 + 5, 4 * 8096}};
    for (const auto& c : cases) {
        TWave wave;
        wave.SetSize(c.size);
        EXPECT_EQ(wave.Capacity(), c.capacity) << c.size;
        wave.SetPCM(8000, 8, 1, Bytes(static_cast<size_t>(c.size), 1));
        // SetPCM with the same amount of data gives the same capacity as SetSize.
        EXPECT_EQ(wave.Capacity(), c.capacity) << c.size;
    }
}

TEST(WaveImage, ResizingKeepsTheBytesThatRemainAndZeroesNewOnes)
{
    TWave wave;
    wave.SetPCM(8000, 8, 1, ramp(10));
    wave.SetSize(9000);
    EXPECT_EQ(Bytes(wave.Data(), wave.Data() + 10), ramp(10));
    EXPECT_EQ(Bytes(wave.Data() + 10, wave.Data() + 9000), Bytes(8990, 0));
    wave.SetSize(4);
    wave.SetSize(8);
    // Shrinking to 4 and growing to 8 inside the same block must zero bytes 4 to 7, which held 31,
    // 38, 45, 52, so growth zeroes reused capacity too.
    EXPECT_EQ(Bytes(wave.Data(), wave.Data() + 8), (Bytes{3, 10, 17, 24, 0, 0, 0, 0}));
}

TEST(WaveImage, SetPCMWritesAnEighteenByteFormat)
{
    TWave wave;
    wave.SetPCM(44100, 16, 2, ramp(8));
    ASSERT_EQ(wave.FormatSize(), 18);
    EXPECT_EQ(formatOf(wave), (Bytes{1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0}));
    EXPECT_EQ(dataOf(wave), ramp(8));
}

TEST(WaveImage, AssignCopiesAndLeavesTheSourceAlone)
{
    TWave source;
    source.SetPCM(8000, 8, 1, ramp(5));
    TWave copy;
    copy.Assign(source);
    // Writing to the copy's first byte leaves the source's byte unchanged, so Assign copies the
    // data.
    copy.Data()[0] = 99;
    EXPECT_EQ(source.Data()[0], ramp(5)[0]);
    copy.Assign(nullptr);
    EXPECT_EQ(copy.FormatSize(), 0);
    EXPECT_EQ(copy.Size(), 0);
}

// Saving to a file and reading it back: SavedFilesTest.
TEST(WaveImageFile, MissingFileAndFolderGiveFileMessages)
{
    test::TempFolder folder;
    const std::string missing = folder.file("none.wav");
    const std::string unwritable = folder.file("no-such-folder/out.wav");
    TWave wave;
    wave.SetPCM(8000, 8, 1, ramp(3));
    expectError<EFOpenError>([&] { wave.LoadFromFile(missing); }, "Cannot open file " + missing);
    // A folder path also fails to open as a file, with the same message form.
    expectError<EFOpenError>([&] { wave.LoadFromFile(folder.path()); }, "Cannot open file " + folder.path());
    // The failed loads leave the earlier 3 data bytes in place.
    EXPECT_EQ(wave.Size(), 3);
    expectError<EFCreateError>([&] { wave.SaveToFile(unwritable); }, "Cannot create file " + unwritable);
}

} // namespace
} // namespace dt
