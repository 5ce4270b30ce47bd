/*
 * Checks that each saver the program has for both memory and files (a WAV image, an empty WAV
 * image, a kit file and a wave stream written in pieces) puts exactly the bytes of its memory
 * image into the file, and that the file loads back as what was saved. Each case bundles three
 * callbacks: one producing the memory bytes, one saving the file and one loading it back with its
 * own checks. The loop runs each case in a fresh temporary folder and first leaves a 5000-byte
 * file under the same name, so a file save that kept old trailing bytes would not match.
 */
#include "common/Stream.h"
#include "kits/KitFile.h"
#include "sound/Wave.h"
#include "sound/WaveCollection.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dt {
namespace {

using Bytes = std::vector<uint8_t>;

// Byte i is i * 3 + 1 cut to 8 bits, so the bytes differ from their neighbours and wrap around:
// byte 2 is 7, while byte 85 gives 256, which wraps to 0.
Bytes ramp(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 3 + 1);
    return bytes;
}

// 400 ramp bytes of 16-bit stereo make 100 frames; 64 bytes of 16-bit mono make 32.
TWave pcm(uint32_t rate, uint16_t bits, uint16_t channels, size_t bytes)
{
    TWave wave;
    wave.SetPCM(rate, bits, channels, ramp(bytes));
    return wave;
}

// Each image the program writes both to memory and to a file: the file
// holds exactly the bytes of the memory image, and reads back as what was
// saved.
TEST(SavedFiles, AFileHoldsTheMemoryImageAndReadsBack)
{
    const TWave stereo = pcm(22050, 16, 2, 400);
    const TWave empty;
    TWaveCollection kit;
    kit.Add();
    // The kit holds an unnamed first item, a looped item with a wave, a name containing the
    // Latin-1 byte 0xC4, a MaxPlayingCount above 65535 and a 300-character name, all of which must
    // come back unchanged.
    kit.Add().SetName("Kick      [ ]");
    kit.Items(1).SetWave(pcm(44100, 16, 1, 64));
    kit.Items(1).SetLooped(true);
    kit.Add().SetName("\xC4rger     [ ]");
    kit.Items(2).SetMaxPlayingCount(70000);
    kit.Add().SetName(std::string(300, 'L'));
    const Bytes streamed = ramp(64);
    const Bytes format = makePCMWaveFormat(8000, 16, 2);

    const struct {
        const char* what;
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
             // An empty wave writes nothing at all, so the file is zero bytes long as well.
             EXPECT_TRUE(out.Bytes().empty());
             return out.Bytes();
         },
         [&](const std::string& path) { empty.SaveToFile(path); },
         [&](const std::string& path) {
             // The load starts from a copy of the stereo wave, so the file must clear both data
             // and format instead of leaving the old wave in place.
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
             // A leftover item is added first, so a load that appended instead of replacing would
             // fail the count check.
             back.Add().SetName("left over");
             loadKitFile(path, back);
             ASSERT_EQ(back.Count(), kit.Count());
             for (int i = 0; i < kit.Count(); ++i) {
                 EXPECT_EQ(back.Items(i).Name(), kit.Items(i).Name()) << i;
                 EXPECT_EQ(back.Items(i).Looped(), kit.Items(i).Looped()) << i;
                 EXPECT_EQ(back.Items(i).MaxPlayingCount(), kit.Items(i).MaxPlayingCount()) << i;
                 EXPECT_TRUE(back.Items(i).Wave() == kit.Items(i).Wave()) << i;
             }
             // The lookup is in lower case while the item was saved as "Kick", so IndexOf must
             // ignore letter case.
             EXPECT_EQ(back.IndexOf("kick      [ ]"), 1) << "names are found whatever their letter case";
         }},
        {"a wave stream written in pieces",
         [&] {
             MemoryStream out;
             {
                 // The writer is scoped so that it is destroyed, and anything it writes on
                 // destruction is in out, before the bytes are read.
                 TWaveStream writer(out);
                 writer.SetFormat(format.data(), static_cast<int32_t>(format.size()));
                 writer.Open(true);
                 // 64 data bytes go out in two writes of 20 and 44; the file case writes the same
                 // pieces, so both images must match byte for byte.
                 writer.WriteBuffer(streamed.data(), 20);
                 writer.WriteBuffer(streamed.data() + 20, 44);
             }
             return out.Bytes();
         },
         [&](const std::string& path) {
             TWaveFileStream writer(path, FileStream::Mode::Create);
             writer.SetFormat(format.data(), static_cast<int32_t>(format.size()));
             writer.Open(true);
             writer.WriteBuffer(streamed.data(), 20);
             writer.WriteBuffer(streamed.data() + 20, 44);
         },
         [&](const std::string& path) {
             TWaveFileStream reader(path, FileStream::Mode::OpenRead);
             reader.Open(false);
             // 20 + 44 = 64 data bytes, as the two writes added up.
             ASSERT_EQ(reader.DataSize(), 64);
             Bytes back(64);
             ASSERT_EQ(reader.ReadWaveData(0, back.data(), 64), 64);
             EXPECT_EQ(back, streamed);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const std::string path = folder.file("saved");
        // An older file of the name is replaced whole.
        folder.write("saved", std::string(5000, 'x'));
        c.saveFile(path);
        const std::string written = folder.read("saved");
        // Compares the file with a memory image made afterwards, so the file case always runs
        // first and the memory case is built separately.
        EXPECT_EQ(Bytes(written.begin(), written.end()), c.memory());
        c.expectReadsBack(path);
    }
}

} // namespace
} // namespace dt
