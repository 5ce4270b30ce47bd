#pragma once

#include "ScriptedDialogs.h"
#include "WorkingFolder.h"
#include "kits/KitFile.h"

#include "app/Program.h"
#include "render/RenderPlan.h"
#include "render/RenderWindow.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/Wave.h"
#include "sound/WaveCollection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dt::test {

// A sound-layer image of 16-bit samples (interleaved when stereo).
inline TWave pcm16(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    for (int16_t sample : samples) {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) & 0xFF));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
    TWave wave;
    wave.SetPCM(rate, 16, channels, bytes);
    return wave;
}

inline TWave pcm8(uint32_t rate, uint16_t channels, const std::vector<uint8_t>& samples)
{
    TWave wave;
    wave.SetPCM(rate, 8, channels, samples);
    return wave;
}

// The bytes of a WAV file holding the image.
inline std::string waveFile(const TWave& wave)
{
    MemoryStream stream;
    wave.SaveToStream(stream);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// A stereo sound of one frame: the left and the right value.
inline TWave click(int16_t left, int16_t right)
{
    return pcm16(44100, 2, {left, right});
}

// A kit file whose sounds are given with their bare names, after the
// empty-named placeholder.
inline void writeSoundKit(const std::string& path, const std::vector<std::pair<std::string, TWave>>& sounds)
{
    TWaveCollection kit;
    kit.Add().SetWave(click(0, 0));
    for (const auto& [bare, wave] : sounds) {
        auto& item = kit.Add();
        item.SetName(kitName(bare));
        item.SetWave(wave);
    }
    saveKitFile(path, kit);
}

// A kit cell at a level: the digit between the brackets.
inline std::string cell(const std::string& bare, char level = ' ')
{
    std::string name = kitName(bare);
    name[11] = level;
    return name;
}

struct TestPattern {
    explicit TestPattern(std::string patternName = {}) : name(std::move(patternName)) { }

    std::string name;
    int steps = 16;
    int tempo = 60;
    int loops = 1;
    // (step from 1, channel 1 .. 6) -> cell text
    std::map<std::pair<int, int>, std::string> cells;
    // Slot file names written into the pattern (all "Blank.wav" if empty).
    std::vector<std::string> slotFiles;
};

inline std::string patternText(const TestPattern& pattern)
{
    std::vector<std::string> lines;
    const std::vector<std::string> header = {pattern.name, "Length:", std::to_string(pattern.steps), "Time:", "4",
                                             "",           ""};
    lines.insert(lines.end(), header.begin(), header.end());
    lines.push_back("");
    for (int c = 1; c <= 6; ++c)
        lines.push_back("Channel:" + std::to_string(c));
    for (int step = 1; step <= pattern.steps; ++step) {
        lines.push_back(std::to_string(step) + ":0");
        for (int c = 1; c <= 6; ++c) {
            const auto at = pattern.cells.find({step, c});
            lines.push_back(at == pattern.cells.end() ? std::string() : at->second);
        }
    }
    for (int c = 0; c < 7; ++c)
        lines.push_back("");
    lines.push_back(std::to_string(pattern.tempo));
    lines.push_back(std::to_string(pattern.loops));
    for (int slot = 1; slot <= 32; ++slot) {
        const size_t i = static_cast<size_t>(slot - 1);
        lines.push_back(i < pattern.slotFiles.size() ? pattern.slotFiles[i] : "Blank.wav");
        lines.push_back("44100");
    }
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

// The 16-bit stereo samples of a rendered file, after checking its header.
struct Rendered {
    std::vector<int16_t> samples;
    size_t frames() const { return samples.size() / 2; }
    int16_t left(size_t frame) const { return samples.at(2 * frame); }
    int16_t right(size_t frame) const { return samples.at(2 * frame + 1); }
};

inline uint32_t le32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
    return value;
}

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline Rendered readRendered(const std::string& path)
{
    const std::string bytes = readAll(path);
    Rendered rendered;
    EXPECT_GE(bytes.size(), 44u) << path;
    if (bytes.size() < 44)
        return rendered;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const uint32_t size = le32(bytes, 40);
    EXPECT_EQ(size + 44, bytes.size());
    EXPECT_EQ(le32(bytes, 4), size + 36);
    rendered.samples.resize((bytes.size() - 44) / 2);
    if (!rendered.samples.empty())
        std::memcpy(rendered.samples.data(), bytes.data() + 44, rendered.samples.size() * 2);
    return rendered;
}

// Frames at which the channel is not silent.
inline std::vector<size_t> soundingFrames(const Rendered& rendered, int channel)
{
    std::vector<size_t> frames;
    for (size_t f = 0; f < rendered.frames(); ++f)
        if (rendered.samples[2 * f + static_cast<size_t>(channel)] != 0)
            frames.push_back(f);
    return frames;
}

// A working folder with the program started on a kit of the given sounds.
class RenderRig : public ::testing::Test {
protected:
    WorkingFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Program> program;
    TSequence* s = nullptr;
    TForm1* form1 = nullptr;

    // Kick left only, hat right only, and a few more to pick from.
    virtual std::vector<std::pair<std::string, TWave>> kitSounds()
    {
        return {{"Kick", click(1000, 0)},
                {"Snare", click(9000, 9000)},
                {"ClsHiat", click(0, 100)},
                {"Tone", pcm16(44100, 1, {3000, -3000, 3000, -3000})},
                {"Last", click(900, 900)}};
    }

    void SetUp() override
    {
        writeSoundKit(folder.file("power.dxg"), kitSounds());
        program = std::make_unique<Program>(dialogs, 1024, 768);
        program->CreateForms();
        s = program->forms.Sequence;
        form1 = program->forms.Form1;
        ASSERT_TRUE(dialogs.errors.empty()) << dialogs.lastError();
    }

    int kitIndex(const std::string& bare) const { return s->ComboBox1.indexOf(kitName(bare)); }
    TAudioFileStream& slot(int i) { return program->forms.slotBank->stream(i); }

    void addPattern(const TestPattern& pattern)
    {
        folder.write(pattern.name + ".pat", patternText(pattern));
        s->SongList.add(pattern.name);
    }

    // A song of one pattern as the main window hands it to the render
    // window.
    music::Timeline songOf(const TestPattern& pattern)
    {
        folder.write(pattern.name + ".pat", patternText(pattern));
        return music::patternTimeline(patternFiles(folder.path())(pattern.name), s->KitModel(), renderRules());
    }

    // Renders the play list into `file` of the working folder.  A song
    // mixed window by window is mixed sound by sound as well, and the two
    // files must be the same bytes (unless a hook steers the render, which
    // would not repeat).
    Rendered render(const std::string& file = "song.wav", TForm1::MixMethod method = TForm1::MixMethod::Windowed)
    {
        const int selected = s->SongList.itemIndex();
        form1->Method = method;
        dialogs.saveAnswers.push_back(folder.file(file));
        s->RendorClick();
        Rendered rendered = readRendered(folder.file(file));
        if (method == TForm1::MixMethod::Windowed && !form1->ProcessMessages) {
            s->SongList.setItemIndex(selected);
            form1->Method = TForm1::MixMethod::SoundBySound;
            dialogs.saveAnswers.push_back(folder.file(file + ".sound-by-sound"));
            s->RendorClick();
            form1->Method = method;
            EXPECT_TRUE(readAll(folder.file(file)) == readAll(folder.file(file + ".sound-by-sound")))
                << file << " differs when mixed sound by sound";
        }
        return rendered;
    }
};

} // namespace dt::test
