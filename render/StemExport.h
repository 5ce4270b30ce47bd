#pragma once

#include "render/RenderPlan.h"
#include "render/WindowedMix.h"

#include <string>
#include <vector>

namespace dt {

namespace wavaudio {
class TWave;
}

// Stems: the song split into one 16-bit stereo WAV file per sound it uses,
// each mixed exactly as the full render mixes that sound (level, pan,
// pitch, its share of every clip within the sound) and each as long as the
// full render, so that adding the stems sample by sample, clipped as the
// render clips, gives the full render wherever the full render does not
// clip.

// "01 Kick.wav": the pass's position from 1 and the sound's name, with
// characters a file name cannot hold replaced by "_".
std::string stemFileName(int position, const std::string& name);

// The sound's name in a stem's file name: a kit sound's bare name, a sample
// slot's "Sample N".
std::string stemName(const RenderInstrument& instrument, const std::vector<std::string>& instrumentList);

// Mixes the stems of the passes (as the full render would mix them, in the
// same order and with the same source image) of the song by the render's
// rules (WindowedMix.h) into `folder`, which must
// exist.  Each stem is mixed into a work file in `workFolder` first; the
// stems are written (each replacing a file of its name atomically) once all
// are mixed and their length is known.  `poll` gets the share done; when it
// returns false the export stops and no stem is written.  Returns the paths
// written, in pass order; empty when stopped.  Errors as for the render.
std::vector<std::string> exportStems(const music::Timeline& song, int kitLastIndex,
                                     const std::vector<std::string>& instrumentList,
                                     const std::vector<RenderInstrument>& passes, const std::string& folder,
                                     const std::string& workFolder, wavaudio::TWave& source, const MixPoll& poll);

} // namespace dt
