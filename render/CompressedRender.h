#pragma once

#include <functional>
#include <string>

namespace dt {

namespace wavaudio {
class TWave;
}

// The file types a render can be saved as.  WAV is the program's own
// writer, byte for byte; the others go through libsndfile.
enum class RenderFileType { Wav, Flac, OggVorbis, Mp3 };

// By the file's extension (".flac", ".ogg" or ".oga", ".mp3", any letter
// case); anything else is WAV.
RenderFileType renderFileTypeOf(const std::string& path);

// Whether this machine's libsndfile writes the type (WAV always).
bool renderFileTypeAvailable(RenderFileType type);

// The render's save dialog filter: WAV first, then every compressed type
// this machine writes, then all files.
std::string renderSaveFilter();

// Called with the share of the sound written; false stops the writing.
using EncodePoll = std::function<bool(double done)>;

// Writes a file-backed 16-bit stereo image (the render's output) as the
// type of `path` says.  A compressed file is written through a sibling that
// then replaces `path` (as every save does), frames as they are in the
// image; when `poll` stops it, what was encoded so far is kept as a whole,
// shorter file.  Returns false when stopped.  Errors: EFCreateError "Cannot
// create file %s"; EWriteError "Cannot write file %s" followed by
// libsndfile's reason, or "The rendered sound is too long for one WAV
// file (4 GB at most)" for WAV.
bool saveRender(wavaudio::TWave& image, const std::string& path, const EncodePoll& poll = {});

} // namespace dt
