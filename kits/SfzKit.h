#pragma once

#include "kits/KitDescription.h"

#include <string>

namespace dt {

// An SFZ instrument as a drum kit.  Read: the <region>s' sample, key or
// lokey / hikey / pitch_keycenter, lovel / hivel; default_path from
// <control> or any header above the region; #define $NAME value, put in
// for $NAME in the lines after it; comments (// and /* */).  Each key of
// the General MIDI drum range (35 .. 81) that a region covers at velocity
// 127 becomes a sound named after that drum (DrumNoteMap.h), with the first
// such region's sample, in key order; regions played on a key's release are
// left out.  Every other opcode is left out and
// counted.  Keys are numbers or note names (c4 = 60).
// EKitImportError, naming `file` and the line: a value that is no key or
// velocity, a region without a sample, no region at all, or no region that
// covers a drum key at velocity 127.
KitDescription readSfzKit(const std::string& text, const std::string& file);

} // namespace dt
