#pragma once

#include "kits/KitDescription.h"

#include <string>

namespace dt {

// A Hydrogen drum kit's drumkit.xml: the kit's <name>, and per <instrument>
// its <name> and the sample of its first component's layer for full
// velocity (the layer whose <min> .. <max> holds 1.0, else the one reaching
// highest).  Layers stand in an <instrumentComponent> or directly in the
// instrument; the oldest kits name one <filename> in the instrument itself.
// Instruments without a sample are left out and counted.  `file` names the
// kit file in messages; damaged XML throws EKitImportError with its line.
KitDescription readHydrogenKit(const std::string& xml, const std::string& file);

} // namespace dt
