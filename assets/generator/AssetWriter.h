#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dt::assets {

// Grid colours as (red, green, blue) when no settings file has changed them.
inline constexpr int kGridBackground[3] = {170, 221, 64};
inline constexpr int kGridText[3] = {64, 64, 128};

// A platform colour value: blue * 65536 + green * 256 + red.
int32_t platformColour(int red, int green, int blue);

// The name a kit item stores: the bare name padded with blanks to 10
// characters, then "[ ]".
std::string kitItemName(const std::string& bareName);

// 16-bit samples as little-endian bytes, the layout of a PCM data chunk.
std::vector<uint8_t> pcmBytes(const std::vector<int16_t>& samples);

// 0.05 s of silence: the empty sample slot and the kit's placeholder sound.
std::vector<int16_t> blankSamples();

void writeBlankWave(const std::string& path);
void writeDefaultKit(const std::string& path);
void writePanningFile(const std::string& path);

// Writes power.dxg, Blank.wav and Panning.dat into the folder, creating it
// when it is missing.
void writeDefaultAssets(const std::string& folder);

} // namespace dt::assets
