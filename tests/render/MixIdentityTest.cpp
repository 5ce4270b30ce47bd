/*
 * Checks that the windowed mix and the sound-by-sound mix write byte-identical files. The fixture
 * replaces the rig's kit with decaying noise loud enough to clip. It loads three slot files of
 * differing rate, width and channel count, each with its own volume, pan and frequency. Songs
 * renders each song through the rig, which repeats the render sound by sound and compares the
 * files. The second test calls Button1Click itself for each method, with hand-made temporary
 * copies, and compares the two outputs.
 */
#include "RenderRig.h"

#include <filesystem>

namespace dt {
namespace {

using test::cell;
using test::TestPattern;
using Method = TForm1::MixMethod;

// Deterministic noise that decays, loud enough to clip where sounds meet.
std::vector<int16_t> noise(size_t samples, uint32_t seed, int peak)
{
    std::vector<int16_t> values(samples);
    for (size_t i = 0; i < samples; ++i) {
        // Linear congruential step. The high bits from seed >> 16 are reduced modulo 2*peak+1 and
        // shifted to -peak .. peak, so peak 127 gives -127 .. 127.
        seed = seed * 1664525u + 1013904223u;
        // The fade falls linearly from 1 at the first sample toward 0 at the last, and the cast
        // truncates toward zero.
        const double fade = 1.0 - static_cast<double>(i) / static_cast<double>(samples);
        values[i] = static_cast<int16_t>((static_cast<int>(seed >> 16) % (2 * peak + 1) - peak) * fade);
    }
    return values;
}

std::vector<uint8_t> noise8(size_t samples, uint32_t seed)
{
    std::vector<uint8_t> values;
    for (int16_t v : noise(samples, seed, 127))
        values.push_back(static_cast<uint8_t>(v + 128));
    return values;
}

// Both ways of mixing must write the same bytes, whatever the song.
class MixIdentity : public test::RenderRig {
protected:
    std::vector<std::pair<std::string, TWave>> kitSounds() override
    {
        // Stereo sounds pass twice the frame count because the samples are interleaved. The mixed
        // rates and widths, the very long Huge and the one-sample Blip all vary what the two
        // mixers must line up.
        return {
            {"Kick", test::pcm16(44100, 1, noise(30000, 1, 30000))},
            {"Snare", test::pcm16(44100, 2, noise(2 * 20000, 2, 20000))},
            {"Crash", test::pcm16(22050, 1, noise(80000, 3, 25000))},
            {"Hat", test::pcm8(11025, 1, noise8(3000, 4))},
            {"Huge", test::pcm16(44100, 2, noise(2 * 600000, 5, 32767))},
            {"Blip", test::pcm16(44100, 1, {20000})},
        };
    }

    void SetUp() override
    {
        RenderRig::SetUp();
        folder.write("mono22.wav", test::waveFile(test::pcm16(22050, 1, noise(7000, 6, 20000))));
        // 9001 bytes of stereo 8-bit data end with half a frame.
        folder.write("bytes.wav", test::waveFile(test::pcm8(44100, 2, noise8(9001, 7))));
        folder.write("stereo48.wav", test::waveFile(test::pcm16(48000, 2, noise(2 * 12000, 8, 26000))));
        slot(1).SetFileName(folder.file("mono22.wav"));
        slot(2).SetFileName(folder.file("bytes.wav"));
        slot(2).SetVolume(-1000);
        slot(2).SetPan(2500);
        slot(3).SetFileName(folder.file("stereo48.wav"));
        slot(3).SetFrequency(37000);
        slot(3).SetPan(-4000);
        auto& items = s->DXWaveList1.Items();
        items.Find(test::kitName("Kick")).SetPan(-700);
        items.Find(test::kitName("Crash")).SetPan(2000);
        items.Find(test::kitName("Hat")).SetPan(-2000);
    }

    // The rig mixes each song both ways and compares the files.
    std::string renderBoth(const std::string& name)
    {
        render(name + ".wav");
        EXPECT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
        return folder.read(name + ".wav");
    }
};

TEST_F(MixIdentity, Songs)
{
    TestPattern busy("busy");
    busy.loops = 2;
    const char* sounds[] = {"Kick", "Snare", "Crash", "Hat", "Blip"};
    for (int step = 1; step <= 16; ++step)
        for (int c = 1; c <= 5; ++c)
            if ((step * 7 + c * 3) % 4 != 0)
                busy.cells[{step, c}] = cell(sounds[(step + c) % 5], "0123456789 "[(step * c) % 11]);
    for (int step = 1; step <= 16; step += 3)
        busy.cells[{step, 6}] = "Sample" + std::to_string(1 + step % 3);
    // Channel 5 at step 5 already holds Kick at level '3', from (5*5)%11, so this cell sounds it a
    // second time.
    busy.cells[{5, 6}] = cell("Kick", '1'); // the same sound twice in one step
    TestPattern odd("odd");
    odd.steps = 7;
    odd.tempo = 33;
    odd.cells[{1, 1}] = cell("Huge");
    odd.cells[{2, 2}] = cell("Huge", '2');
    odd.cells[{7, 3}] = "Sample3";
    TestPattern late("late");
    late.steps = 64;
    late.tempo = 140;
    // The last step of a long pattern starts sounds that run past the pattern's end.
    late.cells[{64, 4}] = cell("Huge", '3');
    late.cells[{64, 5}] = cell("Crash");

    struct Song {
        const char* name;
        std::vector<TestPattern> patterns;
    };
    const Song songs[] = {
        {"busy", {busy}},
        {"mixed", {busy, odd, late, odd}},
        {"quiet", {TestPattern("silent")}},
    };
    for (const Song& song : songs) {
        // Cleared for each song so the play list holds only that song's patterns.
        s->SongList.clear();
        for (const TestPattern& pattern : song.patterns)
            addPattern(pattern);
        const std::string bytes = renderBoth(song.name);
        // Even the silent song must leave at least a full header.
        EXPECT_GE(bytes.size(), 44u);
    }
}

TEST_F(MixIdentity, CopiesThatAreNotPlainWaves)
{
    // The copies are written by hand here, as nothing in the program makes
    // them: a "fmt " after the data (the first hit counts frames with the
    // block align held before), no RIFF at all and an empty file (the sound
    // before plays again), a block align of 0 (nothing).
    const std::string data = "data" + std::string("\x10\x00\x00\x00", 4) + std::string(16, '\x40');
    const std::string fmtMono = "fmt " + std::string("\x10\x00\x00\x00", 4)
        + std::string("\x01\x00\x01\x00\x44\xAC\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00", 16);
    // The same as fmtMono except that its block-align bytes are zeroed.
    const std::string fmtZero = "fmt " + std::string("\x10\x00\x00\x00", 4)
        + std::string("\x01\x00\x01\x00\x44\xAC\x00\x00\x88\x58\x01\x00\x00\x00\x10\x00", 16);
    auto riff = [](const std::string& chunks) {
        // The RIFF size counts the WAVE tag plus the chunks and is written little-endian. data
        // plus fmtMono is 48 bytes, which gives 52.
        const uint32_t size = static_cast<uint32_t>(chunks.size() + 4);
        std::string bytes = "RIFF";
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(size >> (8 * i));
        return bytes + "WAVE" + chunks;
    };
    const std::vector<std::string> copies = {riff(data + fmtMono), "not a wave", "", riff(fmtZero + data),
                                             riff(fmtMono + data)};
    TestPattern pattern("copies");
    pattern.steps = 12;
    pattern.tempo = 50;
    for (int step = 1; step <= 12; ++step) {
        const char* names[] = {"Kick", "Snare", "Crash", "Hat", "Huge"};
        for (int c = 0; c < 5; ++c)
            if ((step - 1 + c) % 3 == 0)
                pattern.cells[{step, c + 1}] = cell(names[c]);
    }
    const music::Timeline song = songOf(pattern);

    std::vector<std::string> outputs;
    for (Method method : {Method::SoundBySound, Method::Windowed}) {
        // The copies are rewritten before each method, so both renders start from the same files.
        std::filesystem::create_directories(folder.file("temp"));
        for (size_t i = 0; i < copies.size(); ++i)
            folder.write("temp/" + std::to_string(i + 1) + ".wav", copies[i]);
        form1->Song = song;
        s->UsedInstruments = {1, 2, 3, 4, 5};
        s->BitBtn3.setEnabled(false);
        form1->Method = method;
        dialogs.saveAnswers.push_back(folder.file("odd.wav"));
        // Called directly rather than through the rig's render, so the comparison between the two
        // methods happens here.
        form1->Button1Click();
        outputs.push_back(folder.read("odd.wav"));
    }
    EXPECT_GT(outputs[0].size(), 44u);
    // Compared inside EXPECT_TRUE so that a failure does not print both files.
    EXPECT_TRUE(outputs[0] == outputs[1]);
}

} // namespace
} // namespace dt
