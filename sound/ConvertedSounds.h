#pragma once

#include "sound/Wave.h"

#include <string>

namespace dt {

class TAudioFileStream;

// The program's players open WAV files, so a sound in another format plays
// from a converted copy in the working folder's "temp/converted/": one
// folder per original file (named by a hash of its path) holding
// "<name>.wav", the 16-bit PCM copy, and "source", the original path.  The
// render's "temp/sampleN.wav" copies stay the render's own.
struct ImportedSound {
    TWave wave;           // the sound as a kit stores it or a slot plays it
    std::string playable; // the file a player opens: the original, or its copy
    bool converted = false;
};

// Loads a sound file of any format (loadSoundFile) and, when it had to be
// converted, writes the copy (replacing an older copy of the same file).
// EFCreateError / EWriteError when the copy cannot be written.
ImportedSound importSoundFile(const std::string& path, const std::string& workingFolder);

// The file a player opens for a sound file: the file itself when it is a
// WAV file the players play as it is (decided from its header), else its
// converted copy, made afresh.  The conversion's errors.
std::string playableSoundFile(const std::string& path, const std::string& workingFolder);

// Whether a player holding `held` (its FileName) already plays the sound
// file at `path`: that very file, or the converted copy of it.  Looks at no
// file.
bool holdsSoundFile(const std::string& held, const std::string& path, const std::string& workingFolder);

// Points a player at a sound file of any format: a plain WAV file under the
// name given (a bare name is the current folder's, letter case ignored as
// the player ignores it), any other sound through its converted copy, made
// afresh.  A name for the sound the player holds already (the same name,
// or a file whose copy it plays) changes nothing: the file is not opened
// again and the player keeps its position, pan and volume.  The player's
// errors as for TAudioFileStream::SetFileName, and the conversion's; on
// failure the player is left holding no file, with an empty FileName.
// This is what every place that sets a slot's file from a user's name
// should call.
void openSoundFile(TAudioFileStream& player, const std::string& fileName, const std::string& workingFolder);

// The file a player's file stands for: the original of a converted copy
// (read from its "source"), any other name unchanged.  What pattern and song
// files should record for a slot.
std::string originalSoundFile(const std::string& playable);

} // namespace dt
