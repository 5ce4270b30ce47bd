/*
 * Checks TWave's RIFF WAVE image in memory, the TWaveStream and TWaveFileStream views that read
 * and write a data chunk in place, and that each saver writes the same bytes to a file as to
 * memory. Shared helpers build RIFF bytes chunk by chunk, round-trip a TWave through a
 * MemoryStream, and make PCM waves filled with a byte ramp. The last test runs four cases through
 * one loop. Each case supplies a memory image, a file save and a read-back check; the loop
 * compares the saved file with the memory image before reading the file back.
 */
#include "sound/Wave.h"
#include "common/Errors.h"
#include "common/Stream.h"
#include "kits/KitFile.h"
#include "sound/WaveCollection.h"
#include "tests/support/Expect.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace dt {
namespace {

using test::expectError;

using Bytes = std::vector<uint8_t>;

// Emits value little-endian, lowest byte first, as RIFF length fields are stored.
void appendU32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendText(Bytes& out, const char* text)
{
    // Appends the characters without their terminator, so a four-letter id adds four bytes.
    out.insert(out.end(), text, text + std::strlen(text));
}

// A chunk to place in a test image; the id needs four characters so its header stays eight bytes.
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
    // The RIFF length stays zero, yet the images built here are expected to load.
    appendU32(out, 0);
    appendText(out, "WAVE");
    for (const Chunk& chunk : chunks) {
        appendText(out, chunk.id);
        // A negative announced value means the true payload size; otherwise the header can claim
        // more than follows. Odd payloads get no pad byte.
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
    // Takes all FormatSize bytes, extra ones included.
    return Bytes(wave.Format(), wave.Format() + wave.FormatSize());
}

Bytes dataOf(const TWave& wave)
{
    return Bytes(wave.Data(), wave.Data() + wave.Size());
}

// The WAV image of 16-bit stereo data at 8000 Hz.
Bytes imageOf(const Bytes& data)
{
    TWave wave;
    wave.SetPCM(8000, 16, 2, data);
    return saveBytes(wave);
}

TWave pcm(uint32_t rate, uint16_t bits, uint16_t channels, size_t bytes)
{
    TWave wave;
    // Fills the data with ramp(bytes); rate, bits and channels only shape the format block.
    wave.SetPCM(rate, bits, channels, ramp(bytes));
    return wave;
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
        // Each ordering must give the same blocks, and the 3-byte "junk" chunk with no pad byte
        // must be stepped over exactly.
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
    // The two extra bytes survive in the format block.
    EXPECT_EQ(formatOf(wave), format);
    const WaveFormat fields = wave.FormatInfo();
    EXPECT_EQ(fields.formatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(fields.channels, 2);
    EXPECT_EQ(fields.samplesPerSec, 44100u);
    // 44100 times the 4-byte block of two 16-bit channels gives 176400.
    EXPECT_EQ(fields.avgBytesPerSec, 176400u);
    EXPECT_EQ(fields.blockAlign, 4);
    EXPECT_EQ(fields.bitsPerSample, 16);
}

TEST(WaveImage, EmptyStreamGivesAnEmptyImage)
{
    TWave wave;
    wave.SetPCM(8000, 8, 1, ramp(10));
    MemoryStream empty;
    // Loading an empty stream empties a wave that held data.
    wave.LoadFromStream(empty);
    EXPECT_EQ(wave.FormatSize(), 0);
    EXPECT_EQ(wave.Size(), 0);
}

TEST(WaveImage, DamagedImagesFailWithTheirMessages)
{
    const Bytes format = pcmFormat();
    Bytes notRiff = riffFile({{"fmt ", format}, {"data", ramp(4)}});
    // Only the leading tag changes; offset 8 below is the form tag.
    std::memcpy(notRiff.data(), "RIFX", 4);
    Bytes notWave = riffFile({{"fmt ", format}, {"data", ramp(4)}});
    std::memcpy(notWave.data() + 8, "AVI ", 4);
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
    // EReadError comes from chunk payloads shorter than announced; EWaveStreamError comes from tag
    // checks and format sizes judged too large, including a 1 MB block that is really present.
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
            // The prefix lengths allowed to throw run from 1 to size-2: length 0 loads empty, and
            // losing only the last pad byte still loads. With 29 + 18 + 40 = 87 bytes, that is 1
            // to 85.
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
    // 4 for the form tag, 16 for two chunk headers, 18 format bytes, 3 data bytes and 1 pad byte:
    // 42.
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
    const TWave* sources[] = {&noData, &noFormat, nullptr};
    for (const TWave* wave : sources) {
        TWave copy;
        // Copying from a wave with no data, one with no format, or null gives a copy that saves
        // nothing.
        copy.Assign(wave);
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
        // The saver always appends one zero byte, so 18 format bytes and 1 data byte give 48, and
        // 16 and 2 give 47.
        EXPECT_EQ(image.size(), 29 + format.size() + data.size());
        EXPECT_EQ(image.back(), 0);
        // Arbitrary format bytes round-trip, so the load keeps the block as read.
        EXPECT_TRUE(loadBytes(image) == wave) << c.formatSize << "/" << c.dataSize;
    }
}

TEST(WaveImage, ImageStartsAtTheStreamPosition)
{
    TWave wave;
    wave.SetPCM(8000, 8, 2, ramp(6));
    MemoryStream stream(Bytes{1, 2, 3});
    stream.Seek(0, Stream::Origin::End);
    // The image goes after the three existing bytes and can be loaded from position 3.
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
    // Bytes 4 to 7 held 31, 38, 45, 52 before shrinking; after growing to 8 again they read zero.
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
    // Writing to the copy must not reach the source, so Assign copies the data.
    copy.Data()[0] = 99;
    EXPECT_EQ(source.Data()[0], ramp(5)[0]);
    // Assigning null clears both blocks.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.FormatSize(), 0);
    EXPECT_EQ(copy.Size(), 0);
}

// Saving to a file and reading it back: SavedFiles, at the end.
TEST(WaveImageFile, MissingFileAndFolderGiveFileMessages)
{
    test::TempFolder folder;
    const std::string missing = folder.file("none.wav");
    const std::string unwritable = folder.file("no-such-folder/out.wav");
    TWave wave;
    wave.SetPCM(8000, 8, 1, ramp(3));
    expectError<EFOpenError>([&] { wave.LoadFromFile(missing); }, "Cannot open file " + missing);
    expectError<EFOpenError>([&] { wave.LoadFromFile(folder.path()); }, "Cannot open file " + folder.path());
    // The failed loads keep the wave's 3 data bytes.
    EXPECT_EQ(wave.Size(), 3);
    expectError<EFCreateError>([&] { wave.SaveToFile(unwritable); }, "Cannot create file " + unwritable);
}

TEST(WaveStream, ReadingGivesFormatSizeAndDataPositions)
{
    const Bytes data = ramp(100);
    MemoryStream file(imageOf(data));
    TWaveStream wave(file);
    wave.Open(false);
    EXPECT_EQ(wave.DataSize(), 100);
    EXPECT_EQ(wave.FormatSize(), 18);
    EXPECT_EQ(wave.FormatInfo().blockAlign, 4);

    uint8_t buffer[8] = {};
    // The offset counts within the data chunk, so it does not include the header bytes.
    EXPECT_EQ(wave.ReadWaveData(40, buffer, 8), 8);
    EXPECT_EQ(Bytes(buffer, buffer + 8), Bytes(data.begin() + 40, data.begin() + 48));

    // The byte-stream view stops at the end of the data, not of the file.
    wave.Seek(96, Stream::Origin::Begin);
    // 4 data bytes remain after 96, and the next read gives 0.
    EXPECT_EQ(wave.Read(buffer, 8), 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(data.begin() + 96, data.end()));
    EXPECT_EQ(wave.Read(buffer, 8), 0);
    // Seeking from End counts from the data's end: 100 - 10 = 90.
    EXPECT_EQ(wave.Seek(-10, Stream::Origin::End), 90);
}

TEST(WaveStream, OpeningRulesAndTheirMessages)
{
    MemoryStream file(imageOf(ramp(4)));
    TWaveStream reader(file);
    uint8_t buffer[4];
    // Reads before Open throw.
    expectError<EWaveStreamError>([&] { reader.ReadWaveData(0, buffer, 4); }, "Stream not opend");
    expectError<EWaveStreamError>([&] { reader.Read(buffer, 4); }, "Stream not opend");
    reader.Open(false);
    expectError<EWaveStreamError>([&] { reader.Open(false); }, "Stream has already been opened");

    MemoryStream out;
    TWaveStream writer(out);
    expectError<EWaveStreamError>([&] { writer.WriteWaveData(0, buffer, 4); }, "Stream not opend");
    // Without SetFormat, Open(true) throws and writes nothing to out.
    expectError<EWaveStreamError>([&] { writer.Open(true); }, "Format is invalid");
    EXPECT_EQ(out.Size(), 0);
}

// A "fmt " chunk that claims more bytes than the file holds: the read fails
// before any format block of the claimed size is made.
TEST(WaveStream, AFormatChunkLongerThanTheFileIsRefusedUntouched)
{
    Bytes image = imageOf(ramp(4));
    // 30 bytes leave 10 format bytes after the "fmt " header.
    image.resize(30);
    image[16] = 0xF0; // "fmt " length: 0xF0 + 0xFF00 = 65 520 bytes
    image[17] = 0xFF;
    MemoryStream file(image);
    TWaveStream reader(file);
    expectError<EReadError>([&] { reader.Open(false); }, "Stream read error");
    EXPECT_EQ(reader.FormatSize(), 0);
}

TEST(WaveStream, WritingInPiecesMakesTheSameImageAsTheWave)
{
    const Bytes data = ramp(50);
    // The false pass relies on the writer's destructor to finish the image.
    for (const bool explicitClose : {true, false}) {
        MemoryStream out;
        {
            TWaveStream writer(out);
            const Bytes format = makePCMWaveFormat(8000, 16, 2);
            writer.SetFormat(format.data(), static_cast<int32_t>(format.size()));
            writer.Open(true);
            writer.WriteBuffer(data.data(), 20);
            writer.WriteBuffer(data.data() + 20, 30);
            // Size is 20 + 30 data bytes.
            EXPECT_EQ(writer.Size(), 50);
            if (explicitClose)
                writer.Close();
        }
        EXPECT_EQ(out.Bytes(), imageOf(data)) << explicitClose;
    }
}

TEST(WaveFileStream, ReadsAFileThatStaysOpen)
{
    test::TempFolder folder;
    const Bytes data = ramp(3000);
    folder.write("clip.wav", imageOf(data));
    TWaveFileStream wave(folder.file("clip.wav"), FileStream::Mode::OpenRead);
    wave.Open(false);
    ASSERT_EQ(wave.DataSize(), 3000);
    uint8_t buffer[16];
    // Reads near the end, then at 0, then in the middle, each from the same open file.
    for (const int64_t at : {2990, 0, 1500}) {
        const int64_t got = wave.ReadWaveData(at, buffer, 10);
        ASSERT_EQ(got, 10);
        EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(data.begin() + at, data.begin() + at + 10)) << at;
    }
}

// Writing a file: SavedFiles, at the end.
TEST(WaveFileStream, FilesThatCannotBeOpenedOrCreated)
{
    test::TempFolder folder;
    const std::string missing = folder.file("none.wav");
    const std::string noFolder = folder.file("none/out.wav");
    expectError<EFOpenError>([&] { TWaveFileStream(missing, FileStream::Mode::OpenRead); },
                             "Cannot open file " + missing);
    expectError<EFCreateError>([&] { TWaveFileStream(noFolder, FileStream::Mode::Create); },
                               "Cannot create file " + noFolder);
}

// Each image the program writes both to memory and to a file: the file
// holds exactly the bytes of the memory image, and reads back as what was
// saved.
TEST(SavedFiles, AFileHoldsTheMemoryImageAndReadsBack)
{
    // 400 data bytes at 16-bit stereo; the image is 29 + 18 + 400 = 447 bytes.
    const TWave stereo = pcm(22050, 16, 2, 400);
    // A default TWave holds neither block and saves as zero bytes.
    const TWave empty;
    TWaveCollection kit;
    // Entry 0 keeps its default name, wave and settings.
    kit.Add();
    kit.Add().SetName("Kick      [ ]");
    // Only entry 1 gets a wave and the looped flag, so the per-entry compare also covers entries
    // with empty waves.
    kit.Items(1).SetWave(pcm(44100, 16, 1, 64));
    kit.Items(1).SetLooped(true);
    kit.Add().SetName("\xC4rger     [ ]");
    // A count above 65535, which must come back whole after reloading.
    kit.Items(2).SetMaxPlayingCount(70000);
    // A 300-character name, which the reload must return in full.
    kit.Add().SetName(std::string(300, 'L'));
    const Bytes streamed = ramp(64);
    const Bytes format = makePCMWaveFormat(8000, 16, 2);

    const struct {
        const char* what;
        // memory builds the reference bytes, saveFile writes the same content to a path, and
        // expectReadsBack loads that path and checks it.
        std::function<Bytes()> memory;
        std::function<void(const std::string&)> saveFile;
        std::function<void(const std::string&)> expectReadsBack;
    } cases[] = {
        {"a WAV image",
         [&] {
             MemoryStream out;
             stereo.SaveToStream(out);
             return out.Bytes();
         },
         [&](const std::string& path) { stereo.SaveToFile(path); },
         [&](const std::string& path) {
             TWave back;
             back.LoadFromFile(path);
             EXPECT_TRUE(back == stereo);
         }},
        {"an empty WAV image: no bytes at all",
         [&] {
             MemoryStream out;
             empty.SaveToStream(out);
             EXPECT_TRUE(out.Bytes().empty());
             return out.Bytes();
         },
         [&](const std::string& path) { empty.SaveToFile(path); },
         [&](const std::string& path) {
             // back starts as a copy of stereo, so loading the empty file must clear both blocks.
             TWave back = stereo;
             back.LoadFromFile(path);
             EXPECT_EQ(back.Size(), 0);
             EXPECT_EQ(back.FormatSize(), 0);
         }},
        {"a kit file",
         [&] {
             MemoryStream out;
             writeKitStream(out, kit);
             return out.Bytes();
         },
         [&](const std::string& path) { saveKitFile(path, kit); },
         [&](const std::string& path) {
             TWaveCollection back;
             // The leftover entry checks that loading replaces the collection: the count must
             // equal the kit's 4.
             back.Add().SetName("left over");
             loadKitFile(path, back);
             ASSERT_EQ(back.Count(), kit.Count());
             for (int i = 0; i < kit.Count(); ++i) {
                 EXPECT_EQ(back.Items(i).Name(), kit.Items(i).Name()) << i;
                 EXPECT_EQ(back.Items(i).Looped(), kit.Items(i).Looped()) << i;
                 EXPECT_EQ(back.Items(i).MaxPlayingCount(), kit.Items(i).MaxPlayingCount()) << i;
                 EXPECT_TRUE(back.Items(i).Wave() == kit.Items(i).Wave()) << i;
             }
             EXPECT_EQ(back.IndexOf("kick      [ ]"), 1) << "names are found whatever their letter case";
         }},
        {"a wave stream written in pieces",
         [&] {
             MemoryStream out;
             {
                 TWaveStream writer(out);
                 writer.SetFormat(format.data(), static_cast<int32_t>(format.size()));
                 writer.Open(true);
                 writer.WriteBuffer(streamed.data(), 20);
                 writer.WriteBuffer(streamed.data() + 20, 44);
             }
             return out.Bytes();
         },
         [&](const std::string& path) {
             // The writer is destroyed when the lambda returns, so the file is complete before the
             // loop reads it.
             TWaveFileStream writer(path, FileStream::Mode::Create);
             writer.SetFormat(format.data(), static_cast<int32_t>(format.size()));
             writer.Open(true);
             writer.WriteBuffer(streamed.data(), 20);
             writer.WriteBuffer(streamed.data() + 20, 44);
         },
         [&](const std::string& path) {
             TWaveFileStream reader(path, FileStream::Mode::OpenRead);
             reader.Open(false);
             ASSERT_EQ(reader.DataSize(), 64);
             Bytes back(64);
             // The two pieces of 20 and 44 bytes read back as one 64-byte block from offset 0.
             ASSERT_EQ(reader.ReadWaveData(0, back.data(), 64), 64);
             EXPECT_EQ(back, streamed);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder.
        test::TempFolder folder;
        const std::string path = folder.file("saved");
        // An older file of the name is replaced whole.
        folder.write("saved", std::string(5000, 'x'));
        c.saveFile(path);
        const std::string written = folder.read("saved");
        // memory runs after the save; the empty case also asserts inside it that no bytes were
        // produced.
        EXPECT_EQ(Bytes(written.begin(), written.end()), c.memory());
        c.expectReadsBack(path);
    }
}

} // namespace
} // namespace dt
