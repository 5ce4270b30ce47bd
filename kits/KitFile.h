#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dt {

class Stream;
class TWaveCollection;

// The .dxg kit file: a resource header, then the collection of named sounds
// as an object stream ("TPF0") whose one property, "List", holds an item
// record per sound (Name, Looped, MaxPlayingCount and the WAV image).
//
// Errors: EFilerError "Invalid stream format" (bad header, signature or
// value type) and "Property does not exist" (an unknown property name);
// EReadError "Stream read error" when the bytes run out; the WAV image's own
// errors (EWaveStreamError "Wave is invalid") for a damaged sound.

// Reads a kit from the stream's position.  The collection is emptied when
// its list begins, so a damaged kit leaves it empty or partly filled.
void readKitStream(Stream& stream, TWaveCollection& kit);
// Empties the collection, reads a kit from the stream's position and, when
// the collection's device is open, makes the sounds' buffers.
void loadKitStream(Stream& stream, TWaveCollection& kit);

// The whole kit file image.
std::vector<uint8_t> kitFileBytes(const TWaveCollection& kit);
void writeKitStream(Stream& stream, const TWaveCollection& kit);

// "Cannot open file %s" (EFOpenError) before anything changes when the file
// cannot be opened; otherwise as loadKitStream.
void loadKitFile(const std::string& path, TWaveCollection& kit);
// Replaces the file atomically: "Cannot create file %s" (EFCreateError)
// when it cannot be written, and an old file stays whole on failure.
void saveKitFile(const std::string& path, const TWaveCollection& kit);

} // namespace dt
