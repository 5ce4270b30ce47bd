#include "common/Files.h"
#include "common/Errors.h"
#include "tests/support/Expect.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace dt {
namespace {

TEST(ReadFile, ReadsEveryByteOfARegularFile)
{
    test::TempFolder folder;
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    folder.write("big.bin", bytes);
    folder.write("empty.bin", std::string());
    const std::vector<uint8_t> read = readFileBytes(folder.file("big.bin"));
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
    EXPECT_TRUE(readFileBytes(folder.file("empty.bin")).empty());
    folder.write("two.pat", "a\r\nb\r\n");
    EXPECT_EQ(readLines(folder.file("two.pat")), (std::vector<std::string>{"a", "b"}));
}

// A pattern or song name can name anything in the folder: only a regular
// file is read, and a named pipe with no writer must not stall the program.
TEST(ReadFile, WhatIsNotARegularFileCannotBeOpened)
{
    test::TempFolder folder;
    std::filesystem::create_directory(folder.file("folder.pat"));
    ASSERT_EQ(::mkfifo(folder.file("pipe.pat").c_str(), 0600), 0);
    for (const char* name : {"missing.pat", "folder.pat", "pipe.pat"}) {
        SCOPED_TRACE(name);
        test::expectError<EFOpenError>([&] { readLines(folder.file(name)); }, "Cannot open file " + folder.file(name));
    }
}

} // namespace
} // namespace dt
