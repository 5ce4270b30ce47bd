#include "common/Files.h"
#include "common/Errors.h"
#include "tests/support/Expect.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The names on disk, as the file system spells them.
std::vector<std::string> namesOnDisk(const test::TempFolder& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

// The program's text is Latin-1, the desktop's file names UTF-8: a file the
// program writes carries the desktop's spelling of its name, and reads and
// lists back under the program's own.
TEST(FileNames, AreTheDesktopsUtf8OnDisk)
{
    struct Case {
        const char* program; // Latin-1
        const char* disk;    // UTF-8
    };
    const Case cases[] = {
        {"Plain beat.pat", "Plain beat.pat"},
        {"Beat \xe9t\xe9.pat", "Beat \xc3\xa9t\xc3\xa9.pat"},
        {"\xc3\xa9.pat", "\xc3\x83\xc2\xa9.pat"}, // "Ã©": Latin-1 bytes that are also UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        test::TempFolder folder;
        writeLinesAtomic(folder.file(c.program), {"16", "4"});
        EXPECT_EQ(namesOnDisk(folder), (std::vector<std::string>{c.disk}));
        EXPECT_EQ(readLines(folder.file(c.program)), (std::vector<std::string>{"16", "4"}));
        EXPECT_EQ(fromFsPath(std::filesystem::path(folder.path()) / c.disk), folder.file(c.program));
    }
}

TEST(FileNames, FromTheFileSystemBecomeTheProgramsText)
{
    struct Case {
        const char* disk;
        const char* program;
    };
    const Case cases[] = {
        {"/music/Kick.wav", "/music/Kick.wav"},
        {"/m\xc3\xbasica/Beat \xc3\xa9t\xc3\xa9.sng", "/m\xfasica/Beat \xe9t\xe9.sng"},
        // A name an older version wrote in Latin-1 bytes is not UTF-8: its
        // bytes are taken as they are, part by part.
        {"/m\xc3\xbasica/Beat \xe9t\xe9.pat", "/m\xfasica/Beat \xe9t\xe9.pat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromFsPath(c.disk), c.program) << c.disk;
}

TEST(FileNames, ACharacterLatin1CannotHoldIsRefusedByName)
{
    struct Case {
        const char* disk;
        const char* shown; // the name as the message writes it
        const char* character;
    };
    const Case cases[] = {
        {"/music/Kick\xe2\x82\xac.wav", "/music/Kick<U+20AC>.wav", "<U+20AC>"},
        {"/music/\xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0.wav", "/music/<U+30C9><U+30E9><U+30E0>.wav", "<U+30C9>"},
        {"/\xd0\xb8/Snare.wav", "/<U+0438>/Snare.wav", "<U+0438>"},
        {"/music/\xf0\x9f\xa5\x81.wav", "/music/<U+1F941>.wav", "<U+1F941>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        test::expectError<EInvalidName>([&] { fromFsPath(c.disk); },
                                        std::string("Cannot use ") + c.shown + ": the character \"" + c.character
                                            + "\" in its name cannot be stored in the program's files; please use "
                                              "Latin letters");
    }
}

TEST(FileNames, TheMessageShowsTheCharacterItNames)
{
    EXPECT_EQ(displayedUtf8("Cannot use /<U+30C9>\xe9.wav: \"<U+20AC>\", <U+1F941> <U+12> <U+110000> <U+D800>"),
              "Cannot use /\xe3\x83\x89\xc3\xa9.wav: \"\xe2\x82\xac\", \xf0\x9f\xa5\x81 <U+12> <U+110000> <U+D800>");
}

// A library an older version filled keeps working: a Latin-1 file name is
// read under its name, and saving it again gives it the desktop's spelling
// instead of a second file.
TEST(FileNames, AnOlderLatin1NameStillOpensAndIsRenamedWhenSaved)
{
    test::TempFolder folder;
    folder.write("Beat \xe9t\xe9.pat", "old\r\n");
    EXPECT_EQ(readLines(folder.file("Beat \xe9t\xe9.pat")), (std::vector<std::string>{"old"}));
    EXPECT_EQ(resolveCaseInsensitive(folder.file("BEAT \xe9t\xe9.PAT")), folder.file("Beat \xe9t\xe9.pat"));
    writeLinesAtomic(folder.file("Beat \xe9t\xe9.pat"), {"new"});
    EXPECT_EQ(namesOnDisk(folder), (std::vector<std::string>{"Beat \xc3\xa9t\xc3\xa9.pat"}));
    EXPECT_EQ(readLines(folder.file("Beat \xe9t\xe9.pat")), (std::vector<std::string>{"new"}));
}

} // namespace
} // namespace dt
