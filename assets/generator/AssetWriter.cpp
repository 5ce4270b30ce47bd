/*
 * Writes the default working-folder files: a kit of synthesized drums, a short blank wave and a
 * panning/settings file. Every wave goes through fillWave, which stores 44 100 Hz, 16-bit mono PCM
 * built by pcmBytes. writeDefaultAssets creates the folder first and then writes the three files
 * in turn; a folder failure is thrown as EFCreateError.
 */
#include "AssetWriter.h"

#include "DrumVoices.h"
#include "Synth.h"
#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "kits/KitFile.h"
#include "sound/Wave.h"
#include "sound/WaveCollection.h"

#include <filesystem>
#include <system_error>

namespace dt::assets {

namespace {

constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kChannels = 1;

void fillWave(TWave& wave, const std::vector<int16_t>& samples)
{
    wave.SetPCM(kSampleRate, kBitsPerSample, kChannels, pcmBytes(samples));
}

} // namespace

int32_t platformColour(int red, int green, int blue)
{
    // Red sits in the low byte. Example: the grid background (170, 221, 64) gives 64 * 65536 + 221
    // * 256 + 170 = 4251050.
    return blue * 65536 + green * 256 + red;
}

std::string kitItemName(const std::string& bareName)
{
    std::string name = bareName;
    // Names of 10 or more characters are kept whole, not cut. Example: "Kick" becomes "Kick" plus
    // 6 blanks plus "[ ]", 13 characters.
    if (name.size() < 10)
        name.append(10 - name.size(), ' ');
    return name + "[ ]";
}

std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t sample : samples) {
        // The unsigned cast keeps the two's-complement bits; for example -2 becomes 0xFFFE and is
        // stored low byte first as FE FF.
        const auto value = static_cast<uint16_t>(sample);
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    return bytes;
}

std::vector<int16_t> blankSamples()
{
    // The length comes from makeSignal, so it rounds exactly as the synthesizer does: 0.05 * 44100
    // = 2205 samples.
    return std::vector<int16_t>(makeSignal(0.05).size(), 0);
}

void writeBlankWave(const std::string& path)
{
    TWave wave;
    fillWave(wave, blankSamples());
    wave.SaveToFile(path);
}

void writeDefaultKit(const std::string& path)
{
    TWaveCollection kit;
    // Item 0 is the placeholder that empty cells and unknown names resolve
    // to; it keeps an empty name so that they play nothing.
    fillWave(kit.Add().Wave(), blankSamples());
    // The instruments follow item 0 in synthesizeDrumKit's order, so the kit's item numbers match
    // that list shifted by one.
    for (const DrumVoice& voice : synthesizeDrumKit()) {
        TWaveCollectionItem& item = kit.Add();
        item.SetName(kitItemName(voice.name));
        item.SetLooped(false);
        item.SetMaxPlayingCount(voice.maxPlayingCount);
        fillWave(item.Wave(), voice.samples);
    }
    saveKitFile(path, kit);
}

void writePanningFile(const std::string& path)
{
    // Seventeen "0" lines, then the two colours, make 19 lines in all.
    std::vector<std::string> lines(17, "0");
    lines.push_back(intToStr(platformColour(kGridBackground[0], kGridBackground[1], kGridBackground[2])));
    lines.push_back(intToStr(platformColour(kGridText[0], kGridText[1], kGridText[2])));
    writeLinesAtomic(path, lines);
}

void writeDefaultAssets(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(toFsPath(folder), error);
    if (error)
        throw EFCreateError("Cannot create folder " + folder + ": " + error.message());
    writeDefaultKit(joinPath(folder, "power.dxg"));
    writeBlankWave(joinPath(folder, "Blank.wav"));
    writePanningFile(joinPath(folder, "Panning.dat"));
}

} // namespace dt::assets
