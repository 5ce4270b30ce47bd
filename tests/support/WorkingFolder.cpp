/*
 * Builds what a fresh installation keeps in its working folder: a kit file of named instruments
 * with distinct short sounds, a silent WAV, a Panning.dat text file and temp/. WorkingFolder's
 * base constructor enters the new folder first, and the files are then written there through
 * file() and write().
 */
#include "WorkingFolder.h"

#include "kits/KitFile.h"
#include "sequencer/Sequencer.h"
#include "sound/Wave.h"
#include "sound/WaveCollection.h"

#include <filesystem>

namespace dt::test {

std::string kitName(const std::string& bare)
{
    std::string name = bare;
    // Pads with spaces or cuts to exactly 10 characters, so "Kick" becomes "Kick      [ ]". Two
    // names that agree in their first ten characters therefore come out equal.
    name.resize(10, ' ');
    return name + "[ ]";
}

namespace {

TWave shortSound(int seed)
{
    std::vector<uint8_t> data;
    for (int i = 0; i < 64; ++i) {
        // 64 mono samples: a square wave of period 8 (four at +1000, four at -1000) raised by
        // seed. This makes each kit item's sound differ from the others.
        const int16_t sample = static_cast<int16_t>((i % 8 < 4 ? 1000 : -1000) + seed);
        data.push_back(static_cast<uint8_t>(sample & 0xFF));
        data.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
    }
    TWave wave;
    wave.SetPCM(44100, 16, 1, data);
    return wave;
}

} // namespace

void writeKit(const std::string& path, const std::vector<std::string>& bareNames)
{
    TWaveCollection kit;
    // Item 0 gets seed 0 and no name. The named items get seeds 1, 2, ... in the order given.
    kit.Add().SetWave(shortSound(0));
    int seed = 1;
    for (const auto& bare : bareNames) {
        auto& item = kit.Add();
        item.SetName(kitName(bare));
        item.SetWave(shortSound(seed++));
    }
    saveKitFile(path, kit);
}

std::vector<unsigned char> blankWav()
{
    TWave wave;
    wave.SetPCM(44100, 16, 1, std::vector<uint8_t>(200, 0));
    MemoryStream stream;
    wave.SaveToStream(stream);
    return std::vector<unsigned char>(stream.Bytes().begin(), stream.Bytes().end());
}

const std::vector<std::string>& standardInstruments()
{
    static const std::vector<std::string> names = {
        "Kick",    "Short Kick", "Snare",   "Clap",    "ClsHiat", "OpenHiat", "PedalHiat", "Lo Tom",
        "Mid Tom", "Hi Tom",     "Cymbol1", "Cymbol2", "Ride",    "Cowbell",  "Rim Shot",  "Shaker",
    };
    return names;
}

std::string panningFile(const std::vector<int>& pans, int background, int text)
{
    std::string file = "0\r\n";
    for (int i = 0; i < 16; ++i)
        file += std::to_string(i < static_cast<int>(pans.size()) ? pans[static_cast<size_t>(i)] : 0) + "\r\n";
    file += std::to_string(background) + "\r\n" + std::to_string(text) + "\r\n";
    return file;
}

WorkingFolder::WorkingFolder() : TempFolder(true)
{
    writeKit(file("power.dxg"), standardInstruments());
    write("Blank.wav", blankWav());
    write("Panning.dat", panningFile({}, TSequence::DefaultGridColor, TSequence::DefaultGridFontColor));
    std::filesystem::create_directory(file("temp"));
}

} // namespace dt::test
