#pragma once

#include "render/RenderPlan.h"

#include <string>

namespace dt {

class TSequence;

// What the render window and the exports take from the main window and the
// sample editor: the same plain steps the command-line renderer runs on
// values read from the files.

// writeRenderCopies with the kit's sounds and the slots' players' files.
void writeRenderCopies(TSequence& sequence);

// The instrument's settings as the main window and the sample editor hold
// them now.
RenderInstrument renderInstrument(const TSequence& sequence, int index);

// With an empty play list there is no song to render or export: says so
// in a message box of that caption and returns true.
bool refusedWhenEmpty(TSequence& sequence, const std::string& caption);

// True while "Export stems" mixes: it shares the temp copies with the
// render, so a render waits until it is done.
bool stemExportRunning();

} // namespace dt
