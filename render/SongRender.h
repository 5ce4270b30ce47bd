#pragma once

#include "render/SongRenderInput.h"

#include <functional>
#include <string>
#include <vector>

namespace dt {

// A song rendered or exported from plain values, to the same bytes the
// render window and the File menu's exports write for the same song.

// Told the share done (0 .. 1) and what is being worked on: the sound
// being added, "Encoding" while a compressed file is written, "" while a
// WAV file is.
using RenderProgress = std::function<void(double done, const std::string& label)>;

// Mixes the song window by window into the working folder's work file
// (work1.tmp, removed afterwards unless it is `path`) from fresh copies in
// its temp folder, and saves it in the type `path`'s extension names
// (CompressedRender.h).  Errors as for the render window with no fall-back
// save: EFCreateError, EWriteError, the copies' and sounds' errors.
void renderSong(const SongRenderInput& input, const std::string& path, const RenderProgress& progress = {});

// A Standard MIDI File of the song (MidiExport.h), replacing `path` whole.
void exportSongMidi(const SongRenderInput& input, const std::string& path);

// One WAV file per sound the song uses into `folder`, which must exist
// (StemExport.h).  Returns the paths written.
std::vector<std::string> exportSongStems(const SongRenderInput& input, const std::string& folder,
                                         const RenderProgress& progress = {});

} // namespace dt
