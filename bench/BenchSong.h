/*
 * Builds the render benchmarks' song on disk: four synthesized tone files, twenty pattern files of
 * 64 steps, then a headless Program whose sequencer and slot bank load the samples, list the
 * patterns and save song.sng. songTone makes each sample's values, songWave packs them as PCM, and
 * songPatternLines lays out a pattern's lines, naming kit cells through songKitCell. SongDialogs
 * answers the save request with a preset path. writeBenchSong expects power.dxg, Blank.wav and
 * Panning.dat to be in the folder already.
 */
#pragma once

// The benchmark song of the render benchmarks, written into a working
// folder: 20 patterns of 64 steps looped four times at tempo 60 (614.4 s of
// audio), all six channels busy with twelve kit sounds and four sample
// slots (one pitched off its own rate, one mono at 22,050 Hz, one 8-bit),
// saved as song.sng.  The same song as RenderBench.cpp.
#include "BenchTools.h"
#include "app/Program.h"
#include "common/Files.h"
#include "samples/SampleEditor.h"
#include "samples/SlotBank.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/Wave.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace bench {

constexpr int SongPatterns = 20;
constexpr int SongSteps = 64;
constexpr int SongLoops = 4;
constexpr int SongTempo = 60;
// A step lasts tempo x 2 ms, 120 ms here, so 20 x 64 x 4 = 5120 steps give 614.4 s.
constexpr double SongSeconds = SongPatterns * SongSteps * SongLoops * SongTempo * 2 * 0.001;

// Pads the sound's name to ten characters and appends the level in brackets: "Kick" with '4' gives
// "Kick      [4]".
inline std::string songKitCell(const std::string& bare, char level)
{
    std::string name = bare;
    name.resize(10, ' ');
    return name + "[" + level + "]";
}

// A decaying tone with some grit, `seconds` long.
inline std::vector<double> songTone(double seconds, double rate, double pitch, uint32_t seed)
{
    // The length truncates: 1.6 s at 44,100 Hz gives 70,560 values.
    std::vector<double> values(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < values.size(); ++i) {
        // The unsigned seed wraps modulo 2^32; its top 16 bits give the grit, a value in [-0.5,
        // 0.5).
        seed = seed * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / rate;
        const double grit = static_cast<double>(seed >> 16) / 65536.0 - 0.5;
        // With the decay and the sine each at most 1 in size, a value stays within ±0.9, which
        // keeps both packings in songWave in range.
        values[i] = std::exp(-3 * t) * (0.8 * std::sin(2 * std::numbers::pi * pitch * t) + 0.2 * grit);
    }
    return values;
}

inline dt::TWave songWave(const std::vector<double>& values, uint32_t rate, uint16_t channels, uint16_t bits)
{
    std::vector<uint8_t> bytes;
    // Frames are interleaved, with one sample per channel taken from the same value.
    for (double v : values)
        for (uint16_t c = 0; c < channels; ++c) {
            if (bits == 8) {
                // 8-bit data is unsigned around 128, so ±0.9 maps to about 29..227.
                bytes.push_back(static_cast<uint8_t>(std::lround(128 + v * 110)));
                continue;
            }
            // 16-bit samples go out little-endian, with the first channel scaled by 24000 and the
            // others by 21000, so a stereo file's channels differ in level; ±0.9 gives at most
            // 21,600.
            const auto sample = static_cast<int16_t>(std::lround(v * (c ? 21000 : 24000)));
            bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
            bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
        }
    dt::TWave wave;
    wave.SetPCM(rate, bits, channels, bytes);
    return wave;
}

inline std::vector<std::string> songPatternLines(int p)
{
    auto cellAt = [p](int step, int channel) -> std::string {
        // Shifting the step by the pattern index moves the rhythm of channels 1 to 5 by p steps,
        // so the twenty patterns differ.
        const int s = (step + p) % SongSteps;
        // Picks the level by step and channel: s = 3 on channel 1 gives index 4, '8'; index 0
        // gives a blank level.
        const char level = " 2468"[(s + channel) % 5];
        switch (channel) {
        case 1:
            return s % 4 == 0 ? songKitCell("Kick", level) : s % 4 == 2 ? songKitCell("Short Kick", level) : "";
        case 2:
            return s % 8 == 4 ? songKitCell("Snare", level) : s % 8 == 6 ? songKitCell("Clap", level) : "";
        case 3:
            // Channel 3 fills every step with a hi-hat cell.
            return s % 8 == 7 ? songKitCell("OpenHiat", level) : songKitCell("ClsHiat", level);
        case 4:
            return s % 3 == 0 ? songKitCell(s % 2 ? "Lo Tom" : "Mid Tom", level)
                : s % 5 == 1  ? songKitCell("Hi Tom", level)
                              : "";
        case 5:
            return s % 16 == 0 ? songKitCell("Cymbol1", level)
                : s % 4 == 2   ? songKitCell("Ride", level)
                : s % 6 == 3   ? songKitCell("Cowbell", level)
                               : "";
        default:
            // Channel 6 names one of four sample slots on even steps: s = 4 with p = 0 gives
            // Sample3.
            return s % 2 == 0 ? "Sample" + std::to_string(1 + (s / 2 + p) % 4) : "";
        }
    };
    const std::string name = "bench" + std::to_string(p);
    std::vector<std::string> lines = {name, "Length:", std::to_string(SongSteps), "Time:", "4", "", "", ""};
    for (int c = 1; c <= 6; ++c)
        lines.push_back("Channel:" + std::to_string(c));
    for (int step = 1; step <= SongSteps; ++step) {
        // Each step line holds the step number and the step's place in a group of four; its six
        // cells follow.
        lines.push_back(std::to_string(step) + ":" + std::to_string((step - 1) % 4));
        for (int c = 1; c <= 6; ++c)
            lines.push_back(cellAt(step - 1, c));
    }
    for (int c = 0; c < 7; ++c)
        lines.push_back("");
    lines.push_back(std::to_string(SongTempo));
    lines.push_back(std::to_string(SongLoops));
    // Thirty-two slot entries, each Blank.wav at 44100.
    for (int slot = 1; slot <= 32; ++slot) {
        lines.push_back("Blank.wav");
        lines.push_back("44100");
    }
    return lines;
}

class SongDialogs : public SilentDialogs {
public:
    std::optional<std::string> nextSave;
    // Returns the path set last, so the save in writeBenchSong is answered without asking.
    std::optional<std::string> saveFile(const FileRequest&) override { return nextSave; }
};

// Fills `home` (which holds power.dxg, Blank.wav and Panning.dat) with the
// song's patterns and sample files, and saves the song as song.sng.
inline void writeBenchSong(const std::filesystem::path& home)
{
    auto inHome = [&](const std::string& name) { return (home / name).string(); };
    songWave(songTone(1.6, 44100, 220, 1), 44100, 2, 16).SaveToFile(inHome("pitched.wav"));
    songWave(songTone(1.2, 22050, 330, 2), 22050, 1, 16).SaveToFile(inHome("mono22.wav"));
    songWave(songTone(0.9, 44100, 440, 3), 44100, 1, 8).SaveToFile(inHome("eightbit.wav"));
    songWave(songTone(0.7, 44100, 110, 4), 44100, 2, 16).SaveToFile(inHome("plain.wav"));
    for (int p = 0; p < SongPatterns; ++p)
        dt::writeLinesAtomic(inHome("bench" + std::to_string(p) + ".pat"), songPatternLines(p));

    SongDialogs dialogs;
    dt::Program program(dialogs, 1024, 768);
    // The forms must exist before the sequencer and slot bank are reached through program.forms.
    program.CreateForms();
    dt::TSequence& s = *program.forms.Sequence;
    dt::SlotBank& bank = *program.forms.slotBank;
    const char* files[] = {"pitched.wav", "mono22.wav", "eightbit.wav", "plain.wav"};
    for (int i = 0; i < 4; ++i)
        bank.stream(i + 1).SetFileName(inHome(files[i]));
    // Slot 1 plays at 37,000 Hz against its file's 44,100 Hz, which makes it the pitched sample;
    // slots 2 and 3 are panned to opposite sides.
    bank.setFrequency(1, 37000);
    bank.setPan(2, -2500);
    bank.setPan(3, 3000);
    std::vector<std::string> song;
    for (int p = 0; p < SongPatterns; ++p)
        song.push_back("bench" + std::to_string(p));
    s.SongList.assignItems(song);
    // Set before BitBtn9Click, so its save request gets song.sng.
    dialogs.nextSave = inHome("song.sng");
    s.BitBtn9Click();
}

} // namespace bench
