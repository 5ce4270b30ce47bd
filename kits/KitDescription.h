#pragma once

#include "common/Errors.h"

#include <string>
#include <vector>

namespace dt {

// A drum kit of another program, as its kit file describes it: which
// sample each instrument plays.  The readers of those files fill it; the
// import (KitImport.h) turns it into sounds.
struct KitDescription {
    struct Sound {
        std::string name;   // as the kit names it (UTF-8)
        std::string sample; // the sample's path as the kit file writes it, from the kit's folder (UTF-8)
        int line = 0;       // the kit file's line that names the sample
    };
    std::string name; // the kit's own name (UTF-8), empty when it has none
    std::vector<Sound> sounds;
    int ignored = 0;      // settings the kit holds that a kit here cannot (envelopes, filters, layers...)
    int silent = 0;       // instruments with no sample, left out
    int untransposed = 0; // keys that would play their sample transposed, taken at its own pitch
};

// A kit file that cannot be imported.  The text names the file, and the
// line where there is one: "/home/ann/kit.sfz, line 12: ...".
class EKitImportError : public Exception {
public:
    using Exception::Exception;
};

// "<file>, line <n>: <what>", or "<file>: <what>" for line 0.
std::string kitFileMessage(const std::string& file, int line, const std::string& what);

} // namespace dt
