#pragma once

namespace dt {

class TSequence;

// Writes fresh copies of every kit sound (temp/N.wav) and of every sample
// slot's sound (temp/sampleN.wav, converted to 16-bit PCM when its file is
// in another format) into the working folder's temp folder: the files a
// render and the stem export mix from.  Old copies are replaced, even
// read-only ones.
void writeRenderCopies(TSequence& sequence);

// True while "Export stems" mixes: it shares the temp copies with the
// render, so a render waits until it is done.
bool stemExportRunning();

} // namespace dt
