/*
 * Tests that ReadBuffer and WriteBuffer throw when they cannot move the whole count, and how a
 * MemoryStream grows and seeks.
 */
#include "common/Stream.h"
#include "common/Errors.h"
#include "tests/support/Expect.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dt {
namespace {

using test::expectError;

using Bytes = std::vector<uint8_t>;

TEST(Streams, ShortTransfersThrowReadAndWriteErrors)
{
    MemoryStream memory(Bytes{1, 2, 3});
    uint8_t buffer[4];
    // Only 3 bytes are there, so asking for 4 throws rather than reading a partial count.
    expectError<EReadError>([&] { memory.ReadBuffer(buffer, 4); }, "Stream read error");

    test::TempFolder folder;
    folder.write("f.bin", std::string("ab"));
    FileStream file(folder.file("f.bin"), FileStream::Mode::OpenRead);
    expectError<EReadError>([&] { file.ReadBuffer(buffer, 3); }, "Stream read error");
    // The file is open for reading only, so even one written byte fails.
    expectError<EWriteError>([&] { file.WriteBuffer(buffer, 1); }, "Stream write error");
}

TEST(Streams, MemoryStreamGrowsAndReadsNothingPastTheEnd)
{
    MemoryStream stream;
    // Writing after a seek past the end fills the gap with zeros.
    stream.Seek(3, Stream::Origin::Begin);
    const uint8_t value = 9;
    stream.WriteBuffer(&value, 1);
    EXPECT_EQ(stream.Bytes(), (Bytes{0, 0, 0, 9}));
    uint8_t buffer[2];
    stream.Seek(10, Stream::Origin::Begin);
    // A plain Read past the end returns 0 rather than throwing, and a seek before the start stops
    // at 0.
    EXPECT_EQ(stream.Read(buffer, 2), 0);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(stream.Seek(-100, Stream::Origin::Current), 0);
}

} // namespace
} // namespace dt
