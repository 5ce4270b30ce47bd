/*
 * Checks TWaveStream and TWaveFileStream, which wrap a stream holding a WAV image and expose its
 * data chunk. Open(false) reads the headers; after that, ReadWaveData and the stream-style Read,
 * Seek and Size use offsets within the data only. Writing needs SetFormat before Open(true) and
 * then WriteBuffer calls. Closing, whether explicit or by destruction, must give the same bytes
 * TWave saves. Further tests pin the error classes and messages for misuse, and for short reads
 * and writes on MemoryStream and FileStream.
 */
#include "common/Errors.h"
#include "common/Stream.h"
#include "sound/Wave.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace dt {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ramp(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 5 + 1);
    return bytes;
}

// Saved image of data as 16-bit stereo at 8000 Hz, which gives an 18-byte format block with
// blockAlign 4.
Bytes imageOf(const Bytes& data)
{
    TWave wave;
    wave.SetPCM(8000, 16, 2, data);
    MemoryStream stream;
    wave.SaveToStream(stream);
    return stream.Bytes();
}

template <class Error> void expectError(const std::function<void()>& action, const std::string& message)
{
    try {
        action();
        ADD_FAILURE() << "no error, expected \"" << message << "\"";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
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
    // ReadWaveData offsets count from the first data byte, not from the start of the file.
    EXPECT_EQ(wave.ReadWaveData(40, buffer, 8), 8);
    EXPECT_EQ(Bytes(buffer, buffer + 8), Bytes(data.begin() + 40, data.begin() + 48));

    // The byte-stream view stops at the end of the data, not of the file.
    wave.Seek(96, Stream::Origin::Begin);
    // Only 4 of the 100 data bytes remain after offset 96.
    EXPECT_EQ(wave.Read(buffer, 8), 4);
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(data.begin() + 96, data.end()));
    EXPECT_EQ(wave.Read(buffer, 8), 0);
    // End means the end of the data, so -10 lands at 90.
    EXPECT_EQ(wave.Seek(-10, Stream::Origin::End), 90);
}

TEST(WaveStream, OpeningRulesAndTheirMessages)
{
    MemoryStream file(imageOf(ramp(4)));
    TWaveStream reader(file);
    uint8_t buffer[4];
    // Both the offset-based and the stream-style read throw before Open.
    expectError<EWaveStreamError>([&] { reader.ReadWaveData(0, buffer, 4); }, "Stream not opend");
    expectError<EWaveStreamError>([&] { reader.Read(buffer, 4); }, "Stream not opend");
    reader.Open(false);
    expectError<EWaveStreamError>([&] { reader.Open(false); }, "Stream has already been opened");

    MemoryStream out;
    TWaveStream writer(out);
    expectError<EWaveStreamError>([&] { writer.WriteWaveData(0, buffer, 4); }, "Stream not opend");
    // Open(true) without an earlier SetFormat throws and leaves out empty.
    expectError<EWaveStreamError>([&] { writer.Open(true); }, "Format is invalid");
    EXPECT_EQ(out.Size(), 0);
}

// A "fmt " chunk that claims more bytes than the file holds: the read fails
// before any format block of the claimed size is made.
TEST(WaveStream, AFormatChunkLongerThanTheFileIsRefusedUntouched)
{
    Bytes image = imageOf(ramp(4));
    // 30 bytes keep the RIFF header, the "fmt " header and only 10 format bytes.
    image.resize(30);
    image[16] = 0xF0; // "fmt " length: 0xF0 + 0xFF00 = 65 520 bytes
    image[17] = 0xFF;
    MemoryStream file(image);
    TWaveStream reader(file);
    expectError<EReadError>([&] { reader.Open(false); }, "Stream read error");
    // The failed Open leaves no format block.
    EXPECT_EQ(reader.FormatSize(), 0);
}

TEST(WaveStream, WritingInPiecesMakesTheSameImageAsTheWave)
{
    const Bytes data = ramp(50);
    // With explicitClose false, the writer's destructor has to finish the image, and both paths
    // must give the same bytes.
    for (const bool explicitClose : {true, false}) {
        MemoryStream out;
        {
            TWaveStream writer(out);
            const Bytes format = makePCMWaveFormat(8000, 16, 2);
            writer.SetFormat(format.data(), static_cast<int32_t>(format.size()));
            writer.Open(true);
            writer.WriteBuffer(data.data(), 20);
            writer.WriteBuffer(data.data() + 20, 30);
            // Size counts the data bytes written so far, 20 + 30.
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
    // The offsets go near the end first and then back to 0, so each read must seek within the open
    // file.
    for (const int64_t at : {2990, 0, 1500}) {
        const int64_t got = wave.ReadWaveData(at, buffer, 10);
        ASSERT_EQ(got, 10);
        EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(data.begin() + at, data.begin() + at + 10)) << at;
    }
}

// Writing a file: SavedFilesTest.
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

TEST(Streams, ShortTransfersThrowReadAndWriteErrors)
{
    MemoryStream memory(Bytes{1, 2, 3});
    uint8_t buffer[4];
    // ReadBuffer needs all 4 bytes and only 3 exist.
    expectError<EReadError>([&] { memory.ReadBuffer(buffer, 4); }, "Stream read error");

    test::TempFolder folder;
    folder.write("f.bin", std::string("ab"));
    FileStream file(folder.file("f.bin"), FileStream::Mode::OpenRead);
    expectError<EReadError>([&] { file.ReadBuffer(buffer, 3); }, "Stream read error");
    // The file is open for reading only, so even a one-byte write fails.
    expectError<EWriteError>([&] { file.WriteBuffer(buffer, 1); }, "Stream write error");
}

TEST(Streams, MemoryStreamGrowsAndReadsNothingPastTheEnd)
{
    MemoryStream stream;
    stream.Seek(3, Stream::Origin::Begin);
    const uint8_t value = 9;
    // Writing at position 3 of an empty stream fills bytes 0 to 2 with zeros.
    stream.WriteBuffer(&value, 1);
    EXPECT_EQ(stream.Bytes(), (Bytes{0, 0, 0, 9}));
    uint8_t buffer[2];
    stream.Seek(10, Stream::Origin::Begin);
    EXPECT_EQ(stream.Read(buffer, 2), 0);
    // Past the end, Remaining reports 0 rather than a negative count.
    EXPECT_EQ(stream.Remaining(), 0);
    // A seek before the start stops at 0.
    EXPECT_EQ(stream.Seek(-100, Stream::Origin::Current), 0);
}

} // namespace
} // namespace dt
