/*
 * Checks the kit file format against byte streams built by hand, independently of the writer.
 * KitBytes appends bytes in chained calls. resourceHeader and objectStart make up the standard
 * head, item records follow, and finished closes the list and patches the length field. saveBytes
 * and loadBytes send a TWaveCollection through writeKitStream and loadKitStream in memory. The
 * tests compare the writer's exact output, load records written in other accepted forms, and
 * require each damaged file to fail with a given exception class and message. The last two tests
 * use loadKitFile and saveKitFile on disk.
 */
#include "kits/KitFile.h"
#include "common/Errors.h"
#include "common/Stream.h"
#include "sound/WaveCollection.h"
#include "tests/support/Expect.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <typeinfo>

namespace dt {
namespace {

using test::expectError;
using Bytes = std::vector<uint8_t>;

// Kit file bytes put together by hand, independent of the writer.
struct KitBytes {
    // The file image so far; each builder method appends to it and returns the builder, so calls
    // can be chained.
    Bytes bytes;

    KitBytes& b(std::initializer_list<uint8_t> values)
    {
        bytes.insert(bytes.end(), values);
        return *this;
    }
    KitBytes& raw(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    KitBytes& raw(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    KitBytes& u32(uint32_t value)
    {
        // Little-endian: for example, 300 becomes 2C 01 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    // A property name or short string: length byte, characters.
    KitBytes& name(const std::string& text)
    {
        // The cast keeps only the low byte, so the text must be at most 255 characters long.
        bytes.push_back(static_cast<uint8_t>(text.size()));
        return raw(text);
    }
    KitBytes& wave(const Bytes& image)
    {
        // The property name, a type byte, a 32-bit length of the block and then the sound's image.
        name("Wave.WAVE").b({0x0A}).u32(static_cast<uint32_t>(image.size()));
        return raw(image);
    }
};

KitBytes resourceHeader(const std::string& resourceName = "VEXALINWAVECOLLECTION", uint32_t length = 0)
{
    KitBytes kit;
    // With the default 21-character name, the header is 3 + 21 + 3 bytes, followed by the 4-byte
    // length at offset 27, for 31 bytes in all.
    kit.b({0xFF, 0x0A, 0x00}).raw(resourceName).b({0x00, 0x30, 0x10}).u32(length);
    return kit;
}

KitBytes& objectStart(KitBytes& kit)
{
    return kit.raw("TPF0").name("TWaveCollectionComponent").name("").name("List").b({0x0E});
}

KitBytes standardHead()
{
    KitBytes kit = resourceHeader();
    return objectStart(kit);
}

// Ends the list and the object and sets the length field at offset 27.
Bytes finished(KitBytes kit)
{
    kit.b({0x00, 0x00, 0x00});
    // The length counts every byte after the 31-byte header, so it is right only for heads made
    // with the default resource name.
    const auto length = static_cast<uint32_t>(kit.bytes.size() - 31);
    for (int i = 0; i < 4; ++i)
        kit.bytes[27 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    return kit.bytes;
}

Bytes waveImage(std::initializer_list<uint8_t> data)
{
    TWave wave;
    // The wave's own saved bytes, which go into a record as its sound image.
    wave.SetPCM(11025, 8, 1, data);
    MemoryStream stream;
    wave.SaveToStream(stream);
    return stream.Bytes();
}

void loadBytes(const Bytes& bytes, TWaveCollection& kit)
{
    MemoryStream stream(bytes);
    loadKitStream(stream, kit);
}

Bytes saveBytes(const TWaveCollection& kit)
{
    MemoryStream stream;
    writeKitStream(stream, kit);
    return stream.Bytes();
}

struct ItemState {
    std::string name;
    bool looped;
    int32_t maxPlayingCount;
    int32_t waveSize;
};

void expectItems(const TWaveCollection& kit, const std::vector<ItemState>& expected)
{
    ASSERT_EQ(kit.Count(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const TWaveCollectionItem& item = kit.Items(static_cast<int>(i));
        EXPECT_EQ(item.Name(), expected[i].name) << i;
        EXPECT_EQ(item.Looped(), expected[i].looped) << i;
        EXPECT_EQ(item.MaxPlayingCount(), expected[i].maxPlayingCount) << i;
        EXPECT_EQ(item.Wave().Size(), expected[i].waveSize) << i;
    }
}

// A kit as the kit maker makes them: the empty placeholder, instruments.
void fillKit(TWaveCollection& kit)
{
    // Covers an unnamed placeholder, a repeated name, a limit above 65535 and a 300-character
    // name, so that every integer and string form is written.
    const struct {
        const char* name;
        bool looped;
        int32_t limit;
        std::initializer_list<uint8_t> data;
    } items[] = {
        {"", false, 0, {}},
        {"Snare     [ ]", true, 5, {1, 2, 3}},
        {"Kick      [ ]", false, 300, {9}},
        {"\xC4rger     [ ]", false, 70000, {4, 5, 6, 7, 8}},
        {"Snare     [ ]", false, 0, {}},
    };
    for (const auto& source : items) {
        TWaveCollectionItem& item = kit.Add();
        item.SetName(source.name);
        item.SetLooped(source.looped);
        item.SetMaxPlayingCount(source.limit);
        if (source.data.size() > 0)
            item.Wave().SetPCM(22050, 8, 1, source.data);
    }
    kit.Add().SetName(std::string(300, 'L'));
}

TEST(KitFile, WrittenKitReadsBackTheSame)
{
    TWaveCollection kit;
    fillKit(kit);
    TWaveCollection back;
    // A stale item in the target must be gone after the load.
    back.Add().SetName("left over");
    loadBytes(saveBytes(kit), back);
    ASSERT_EQ(back.Count(), kit.Count());
    for (int i = 0; i < kit.Count(); ++i) {
        EXPECT_EQ(back.Items(i).Name(), kit.Items(i).Name()) << i;
        EXPECT_EQ(back.Items(i).Looped(), kit.Items(i).Looped()) << i;
        EXPECT_EQ(back.Items(i).MaxPlayingCount(), kit.Items(i).MaxPlayingCount()) << i;
        // The comparison covers the sound itself, not just its size.
        EXPECT_TRUE(back.Items(i).Wave() == kit.Items(i).Wave()) << i;
    }
    // Of the two snares the later one in file order is found.
    EXPECT_EQ(back.IndexOf("SNARE     [ ]"), 4);
    EXPECT_EQ(back.IndexOf("left over"), -1);
}

TEST(KitFile, WriterProducesTheExactLayout)
{
    TWaveCollection kit;
    kit.Add();
    TWaveCollectionItem& hat = kit.Add();
    hat.SetName("Hat");
    hat.SetMaxPlayingCount(5);
    hat.Wave().SetPCM(11025, 8, 1, {7, 8});

    KitBytes expected = standardHead();
    // The placeholder's record has no Name property, while each record carries Looped,
    // MaxPlayingCount and Wave.WAVE, even when the sound is empty.
    expected.b({0x01}).name("Looped").b({0x08}).name("MaxPlayingCount").b({0x02, 0x00}).wave({}).b({0x00});
    expected.b({0x01}).name("Name").b({0x06}).name("Hat");
    expected.name("Looped").b({0x08}).name("MaxPlayingCount").b({0x02, 0x05}).wave(waveImage({7, 8})).b({0x00});
    EXPECT_EQ(saveBytes(kit), finished(expected));
}

TEST(KitFile, IntegersAndNamesTakeTheirSmallestForm)
{
    const struct {
        int32_t value;
        Bytes written;
    } cases[] = {
        {5, {0x02, 0x05}},
        {127, {0x02, 0x7F}},
        {128, {0x03, 0x80, 0x00}},
        {300, {0x03, 0x2C, 0x01}},
        {32767, {0x03, 0xFF, 0x7F}},
        {32768, {0x04, 0x00, 0x80, 0x00, 0x00}},
        {70000, {0x04, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        TWaveCollection kit;
        kit.Add().SetMaxPlayingCount(c.value);
        const Bytes bytes = saveBytes(kit);
        const std::string text(bytes.begin(), bytes.end());
        // Adding 15, the length of "MaxPlayingCount", lands on the value's type byte.
        const size_t at = text.find("MaxPlayingCount") + 15;
        EXPECT_EQ(
            Bytes(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + c.written.size())),
            c.written)
            << c.value;
        // The next byte must be 9, the length byte of "Wave.WAVE", so the value has no extra
        // bytes.
        EXPECT_EQ(bytes[at + c.written.size()], 9) << "Wave.WAVE follows " << c.value;
    }

    TWaveCollection kit;
    kit.Add().SetName(std::string(255, 'a'));
    kit.Add().SetName(std::string(256, 'b'));
    const Bytes bytes = saveBytes(kit);
    const std::string text(bytes.begin(), bytes.end());
    // "\x04Name" is the name's length byte plus "Name", so adding 5 reaches the value.
    const size_t shortForm = text.find("\x04Name") + 5;
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<long>(shortForm), bytes.begin() + static_cast<long>(shortForm + 2)),
              (Bytes{0x06, 0xFF}));
    const size_t longForm = text.find("\x04Name", shortForm) + 5;
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<long>(longForm), bytes.begin() + static_cast<long>(longForm + 5)),
              (Bytes{0x0C, 0x00, 0x01, 0x00, 0x00}));
}

// Item records in the forms other writers may use: properties in any order
// or missing, identifiers for booleans, the long string form, a leading
// integer, negative limits.
KitBytes& handMadeItems(KitBytes& kit)
{
    kit.b({0x01}).name("Looped").b({0x08}).name("MaxPlayingCount").b({0x02, 0x00}).wave({}).b({0x00});
    // The second record places Name first and uses a one-byte boolean for Looped.
    kit.b({0x01}).name("Name").b({0x06}).name("Snare     [ ]").name("Looped").b({0x09});
    kit.name("MaxPlayingCount").b({0x03, 0x2C, 0x01}).wave(waveImage({1, 2, 3})).b({0x00});
    // This record starts with an integer, gives its sound before its other properties, and spells
    // Looped as an identifier.
    kit.b({0x02, 0x07, 0x01}).wave(waveImage({4, 5})).name("Looped").b({0x07}).name("True");
    // MaxPlayingCount is the two-byte value -5 (FB FF), and the name uses the 32-bit length form.
    kit.name("MaxPlayingCount").b({0x03, 0xFB, 0xFF}).name("Name").b({0x0C}).u32(4).raw("Kick").b({0x00});
    // Lower-case property names must still be matched.
    kit.b({0x01}).name("looped").b({0x07}).name("false").name("maxplayingcount").b({0x04}).u32(70000).b({0x00});
    return kit;
}

TEST(KitFile, HandMadeFilesRead)
{
    const std::vector<ItemState> expected = {
        {"", false, 0, 0},
        {"Snare     [ ]", true, 300, 3},
        {"Kick", true, 0, 2},
        {"", false, 70000, 0},
    };
    const struct {
        const char* what;
        std::function<KitBytes()> head;
    } heads[] = {
        {"as written", [] { return standardHead(); }},
        {"wrong length field",
         [] {
             // A length field that cannot be right must not stop the reader.
             KitBytes kit = resourceHeader("VEXALINWAVECOLLECTION", 0xFFFFFFFF);
             return objectStart(kit);
         }},
        {"other resource name",
         [] {
             KitBytes kit = resourceHeader("KIT", 7);
             return objectStart(kit);
         }},
        {"flag byte",
         [] {
             KitBytes kit = resourceHeader();
             return kit.raw("TPF0").b({0xF0}).name("TWaveCollectionComponent").name("").name("List").b({0x0E});
         }},
        {"flag byte with position",
         [] {
             KitBytes kit = resourceHeader();
             return kit.raw("TPF0")
                 .b({0xF2, 0x03, 0x10, 0x00})
                 .name("TWaveCollectionComponent")
                 .name("Kit1")
                 .name("List")
                 .b({0x0E});
         }},
    };
    for (const auto& h : heads) {
        SCOPED_TRACE(h.what);
        KitBytes kit = h.head();
        handMadeItems(kit).b({0x00, 0x00, 0x00});
        TWaveCollection loaded;
        loadBytes(kit.bytes, loaded);
        expectItems(loaded, expected);
        // The Kick item's sound must hold the samples from its own record, 4 and 5.
        EXPECT_EQ(Bytes(loaded.Items(2).Wave().Data(), loaded.Items(2).Wave().Data() + 2), (Bytes{4, 5}));
    }
}

// Damaged kit files, each with the error it must give: the class and the
// exact message.
TEST(KitFile, DamagedFilesGiveTheirErrorAndMessage)
{
    // Builds a finished file with a single item whose body is filled in by the case.
    const auto item = [](std::function<void(KitBytes&)> body) {
        KitBytes kit = standardHead();
        kit.b({0x01});
        body(kit);
        return finished(kit);
    };
    Bytes notFF = finished(standardHead());
    // Offset 0 holds the 0xFF that opens the header.
    notFF[0] = 0x00;
    Bytes notType10 = finished(standardHead());
    // Offset 1 holds the resource type, 10 in a valid file.
    notType10[1] = 11;
    Bytes notTPF0 = finished(standardHead());
    // "TPF0" occupies offsets 31 to 34, so this turns it into "TPF1".
    notTPF0[34] = '1';
    KitBytes longName = resourceHeader(std::string(100, 'A'));
    objectStart(longName);
    KitBytes notCollection = resourceHeader();
    // The byte after List differs from the 0x0E used in valid heads.
    notCollection.raw("TPF0").name("TWaveCollectionComponent").name("").name("List").b({0x01});
    KitBytes child = standardHead();
    // The list ends at once and is followed by the start of a child object.
    child.b({0x00, 0x00}).name("TChild").b({0x00, 0x00, 0x00});

    KitBytes topLevel = resourceHeader();
    topLevel.raw("TPF0").name("TWaveCollectionComponent").name("").name("Items").b({0x0E, 0x00});

    // A sound's block that ends inside its data chunk: the bytes after it in
    // the file must not be taken for the rest of the sound.
    const Bytes image = waveImage({1, 2, 3, 4, 5, 6, 7, 8});
    KitBytes cut = standardHead();
    // The declared block is six bytes shorter than the image that follows it.
    cut.b({0x01}).name("Wave.WAVE").b({0x0A}).u32(static_cast<uint32_t>(image.size() - 6));
    cut.raw(image).b({0x00});
    Bytes riffx = image;
    // Spoils the image's leading RIFF tag.
    riffx[3] = 'X';

    // Huge lengths on short files fail without reserving what they claim.
    KitBytes hugeWave = standardHead();
    hugeWave.b({0x01}).name("Wave.WAVE").b({0x0A}).u32(0xFFFFFFFF).raw(waveImage({1}));
    KitBytes hugeName = standardHead();
    hugeName.b({0x01}).name("Name").b({0x0C}).u32(0xFFFFFFF0).raw("Kick");

    const std::string invalid = "Invalid stream format";
    const std::string noProperty = "Property does not exist";
    const std::string readError = "Stream read error";
    const struct {
        const char* what;
        Bytes bytes;
        const std::type_info& error;
        std::string message;
    } cases[] = {
        {"first byte not 0xFF", notFF, typeid(EFilerError), invalid},
        {"resource type not 10", notType10, typeid(EFilerError), invalid},
        {"signature not TPF0", notTPF0, typeid(EFilerError), invalid},
        {"resource name without end", finished(longName), typeid(EFilerError), invalid},
        {"List is not a collection", finished(notCollection), typeid(EFilerError), invalid},
        {"item does not start with 0x01", item([](KitBytes& k) {
             // Replaces the item's opening byte and closes the item.
             k.bytes.back() = 0x05;
             k.b({0x00});
         }),
         typeid(EFilerError), invalid},
        {"Looped as an integer", item([](KitBytes& k) {
             k.name("Looped").b({0x02, 0x01, 0x00});
         }),
         typeid(EFilerError), invalid},
        {"Looped as another identifier", item([](KitBytes& k) { k.name("Looped").b({0x07}).name("Maybe").b({0x00}); }),
         typeid(EFilerError), invalid},
        {"Name as a boolean", item([](KitBytes& k) {
             k.name("Name").b({0x09, 0x00});
         }),
         typeid(EFilerError), invalid},
        {"MaxPlayingCount as a string",
         item([](KitBytes& k) { k.name("MaxPlayingCount").b({0x06}).name("5").b({0x00}); }), typeid(EFilerError),
         invalid},
        {"Wave.WAVE as a string", item([](KitBytes& k) { k.name("Wave.WAVE").b({0x06}).name("x").b({0x00}); }),
         typeid(EFilerError), invalid},
        {"a child object", child.bytes, typeid(EFilerError), invalid},
        {"Items at the top level", finished(topLevel), typeid(EFilerError), noProperty},
        {"an item's Volume", item([](KitBytes& k) {
             k.name("Volume").b({0x02, 0x00, 0x00});
         }),
         typeid(EFilerError), noProperty},
        {"another binary property", item([](KitBytes& k) { k.name("Wave.DATA").b({0x0A}).u32(0).b({0x00}); }),
         typeid(EFilerError), noProperty},
        {"a sound's block shorter than its image", finished(cut), typeid(EReadError), readError},
        {"a sound that is not RIFF", item([&](KitBytes& k) { k.wave(riffx).b({0x00}); }), typeid(EWaveStreamError),
         "Wave is invalid"},
        {"a sound's length past the end", finished(hugeWave), typeid(EReadError), readError},
        {"a name's length past the end", finished(hugeName), typeid(EReadError), readError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TWaveCollection kit;
        // The error must match in both exception class and exact message.
        expectError([&] { loadBytes(c.bytes, kit); }, c.error, c.message);
    }
}

TEST(KitFile, CutOrDamagedFilesFailCleanly)
{
    TWaveCollection source;
    fillKit(source);
    const Bytes full = saveBytes(source);
    // Every failure is one of the kit reader's own messages; no other
    // exception (a length error, a bad allocation) escapes it.
    const std::set<std::string> messages = {"Invalid stream format", "Property does not exist", "Wave is invalid",
                                            "Stream read error"};
    // Every proper prefix, down to the empty file, must fail with one of the reader's own
    // messages.
    for (size_t length = 0; length < full.size(); ++length) {
        TWaveCollection kit;
        try {
            loadBytes(Bytes(full.begin(), full.begin() + static_cast<long>(length)), kit);
            ADD_FAILURE() << "a file cut to " << length << " bytes loaded";
        } catch (const Exception& error) {
            EXPECT_TRUE(messages.count(error.what())) << length << ": " << error.what();
        }
    }
    int loaded = 0;
    for (size_t at = 0; at < full.size(); ++at) {
        // Sets each byte in turn to three values; a load may succeed, but any failure must be one
        // of the four messages.
        for (const uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x7F}}) {
            Bytes damaged = full;
            damaged[at] = value;
            TWaveCollection kit;
            try {
                loadBytes(damaged, kit);
                ++loaded;
            } catch (const Exception& error) {
                EXPECT_TRUE(messages.count(error.what()))
                    << "byte " << at << " = " << int(value) << ": " << error.what();
            } catch (const std::exception& error) {
                ADD_FAILURE() << "byte " << at << " = " << int(value) << ": " << error.what();
            }
        }
    }
    // Bytes inside the sounds' samples change no structure.
    EXPECT_GT(loaded, 0);
}

// Saving to a file and reading it back: SavedFiles in tests/sound/WaveTest.cpp.
TEST(KitFileOnDisk, MissingOrUnwritablePathsGiveFileMessages)
{
    test::TempFolder folder;
    TWaveCollection kit;
    kit.Add().SetName("Keep");
    const std::string missing = folder.file("none.dxg");
    expectError<EFOpenError>([&] { loadKitFile(missing, kit); }, "Cannot open file " + missing);
    // A failed open leaves the kit as it was.
    EXPECT_EQ(kit.IndexOf("keep"), 0);

    const std::string noFolder = folder.file("none/new.dxg");
    expectError<EFCreateError>([&] { saveKitFile(noFolder, kit); }, "Cannot create file " + noFolder);
}

TEST(KitFileOnDisk, DamagedFileLeavesTheKitEmptiedOrPartlyFilled)
{
    test::TempFolder folder;
    KitBytes bytes = standardHead();
    bytes.b({0x01}).name("Name").b({0x06}).name("First").b({0x00});
    bytes.b({0x01}).name("Volume").b({0x02, 0x00, 0x00});
    folder.write("bad.dxg", finished(bytes));
    TWaveCollection kit;
    kit.Add().SetName("Old");
    expectError<EFilerError>([&] { loadKitFile(folder.file("bad.dxg"), kit); }, "Property does not exist");
    // The load first emptied the kit; the First item read before the failure is still in it.
    EXPECT_EQ(kit.IndexOf("old"), -1);
    EXPECT_EQ(kit.IndexOf("first"), 0);
}

} // namespace
} // namespace dt
