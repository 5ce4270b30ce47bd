#pragma once

#include "common/Errors.h"
#include "render/RenderPlan.h"
#include "sound/Wave.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dt {

// One sound of the kit, with its pan as the main window sets it.
struct KitSound {
    std::string name; // as the instrument list names it
    TWave wave;
    int32_t pan = 0; // -10000 .. 10000
};

// Everything a render of a song takes, as plain values read from the files:
// what the main window and the sample editor would hold after opening the
// same song in a program just started in the working folder.
struct SongRenderInput {
    std::string workingFolder;             // where temp/ and the work file go
    music::Timeline song;                  // by the render's rules (RenderPlan.h)
    std::vector<KitSound> kit;             // the kit's sounds from index 0, its unnamed first one
    std::vector<SlotSettings> sampleSlots; // sample slot N at N - 1
};

// The instrument list: the kit's names, then "Sample1" .. "Sample32".
std::vector<std::string> instrumentList(const SongRenderInput& input);
int kitLastIndex(const SongRenderInput& input);
// The render's settings of every instrument the song uses, in the order
// the render mixes them.
std::vector<RenderInstrument> usedRenderInstruments(const SongRenderInput& input);

// What to render: a song (.sng), or a pattern (.pat) of the working folder
// as a song of that one pattern with the sample slots the pattern names;
// from its `from`th play-list entry on.
struct SongRenderRequest {
    std::string workingFolder; // without a trailing "/"
    std::string kitFile;       // bare names are the working folder's
    std::string input;
    int from = 1;
};

// A request the files show to be wrong rather than damaged: a pattern
// outside the working folder, an input that is neither a song nor a
// pattern, a song whose play list is empty, or a start past its end.
class EWrongRenderRequest : public Exception {
public:
    using Exception::Exception;
};

// Reads the kit (pans from the working folder's Panning.dat when it is
// there: lines 1 .. 16 pan the kit's first sixteen sounds), the song or
// pattern with its slots, and the song's steps.  EWrongRenderRequest:
//   "the pattern P is not in the working folder W (use --workdir)"
//   "the input P is neither a song (.sng) nor a pattern (.pat)"
//   "the song P has an empty play list: nothing to render"
//   "--from N is past the end of the play list of P (M entries)"
// and the files' own errors as the program gives them.
SongRenderInput loadSongRenderInput(const SongRenderRequest& request);

} // namespace dt
