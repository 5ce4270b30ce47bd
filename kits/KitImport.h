#pragma once

#include "sound/Wave.h"

#include <string>
#include <vector>

namespace dt {

class TWaveCollection;

// Kits of other programs brought in as kits of this one: a Hydrogen kit (a
// folder holding drumkit.xml, that file itself, or a .h2drumkit archive)
// or an SFZ instrument (.sfz).  Each instrument's sample is read as the kit
// maker reads any sound (SoundFileImport.h) and named as a kit name can
// be: at most ten characters, each name unlike the others (letter case
// aside, as kit lookups go).

// A kit holds at most this many sounds besides its placeholder.
constexpr int kMaxKitSounds = 100;

struct ImportedKitSound {
    std::string name;     // the kit name: at most ten characters, unique
    std::string original; // the other program's name for it (characters Latin-1 lacks as characterCode)
    TWave wave;
    std::string playable; // the file a player opens for it; "" unless asked for
};

struct ImportedKit {
    std::string file; // what was imported
    std::string name; // the kit's own name: its file's or folder's when it names none
    std::vector<ImportedKitSound> sounds;
    bool keyed = false; // sounds named by their General MIDI keys (SFZ)
    int ignored = 0;
    int silent = 0;
    int untransposed = 0;
};

// Whether the path names a kit importKit reads, by its name (a folder:
// whether it holds drumkit.xml).
bool isImportableKit(const std::string& path);

// Reads the kit whole before anything else changes.  With a working
// folder, sounds in other formats leave their converted copies in its
// temp/converted/ and an archive's samples are unpacked to temp/kits/, so
// that players can open them; without one an archive is unpacked to a
// folder of its own that is removed again.  EKitImportError naming the kit
// file, and the line where there is one: damaged XML or archive, an SFZ
// with no regions, a kit without a sample, a missing sample, a sample path that leaves the kit's
// folder, more than kMaxKitSounds sounds, a sample that is no sound a kit
// can hold.
ImportedKit importKit(const std::string& path, const std::string& workingFolder = {});

// The one message an import has for the person: the names that had to
// change and what was left out; "" when there is nothing to say.
std::string importReport(const ImportedKit& kit);

// A .dxg kit file, or any kit importKit reads, as a kit: item 0 the empty
// placeholder, then the sounds under their padded names.
void loadAnyKitFile(const std::string& path, TWaveCollection& kit);

} // namespace dt
