#pragma once

#include "TempFolder.h"

#include <string>
#include <vector>

namespace dt::test {

// The stored name of a kit instrument: padded to 10 characters, "[ ]".
std::string kitName(const std::string& bare);

// Writes a kit file: item 0 with an empty name, then one item per name
// (given bare), each with a short 16-bit sound.
void writeKit(const std::string& path, const std::vector<std::string>& bareNames);

// A short valid WAV file of silence.
std::vector<unsigned char> blankWav();

// The sixteen instruments of the test kit, bare.
const std::vector<std::string>& standardInstruments();

// A Panning.dat of pans 1..16 and two colours.
std::string panningFile(const std::vector<int>& pans, int background, int text);

// A working folder as a fresh installation has it: power.dxg with the
// sixteen standard instruments, Blank.wav, Panning.dat and temp/.  The
// folder becomes the current folder for the life of the object.
class WorkingFolder : public TempFolder {
public:
    WorkingFolder();
};

} // namespace dt::test
