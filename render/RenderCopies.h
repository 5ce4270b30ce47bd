#pragma once

#include <string>
#include <vector>

namespace dt {

class TWave;

// Writes fresh copies of every kit sound (temp/N.wav, N from 0) and of every
// sample slot's sound (temp/sampleN.wav, N from 1; converted to 16-bit PCM
// when its file is in another format) into the working folder's temp
// folder: the files a render and the stem export mix from.  `slotFiles` are
// the files the slots' players opened: an empty name (no file opened) or
// "Blank.wav" copies the working folder's Blank.wav.  Old copies are
// replaced, even read-only ones.
void writeRenderCopies(const std::string& workingFolder, const std::vector<const TWave*>& kitSounds,
                       const std::vector<std::string>& slotFiles);

} // namespace dt
