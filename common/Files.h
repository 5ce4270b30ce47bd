#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dt {

// Paths are byte strings (Latin-1) joined with "/".

// The text after the last "/", "\" or ":" (so names written on other
// systems still split correctly).
std::string fileNamePart(const std::string& path);
// The file name's last "." and what follows it, in lower case (".wav");
// empty when the name has no ".".
std::string lowerExtension(const std::string& path);

// folder + "/" + name, without doubling a separator the folder ends with.
std::string joinPath(const std::string& folder, const std::string& name);

// A path whose last part is looked up without regard to letter case when
// the exact name is absent.  Returns the path unchanged when nothing
// matches, so the caller's open reports the file as missing.
std::string resolveCaseInsensitive(const std::string& path);

// Reads a whole file.  Throws EFOpenError "Cannot open file %s" when the
// file cannot be opened, EReadError "Stream read error" on a read failure.
std::vector<uint8_t> readFileBytes(const std::string& path);

// Replaces a file atomically: the bytes go to a sibling file which is
// flushed and then renamed over the target, so a failure at any byte leaves
// the previous file whole.  Throws EFCreateError "Cannot create file %s"
// when the target is read-only or the sibling cannot be created,
// EWriteError when writing, flushing or renaming fails (the sibling is
// removed again).  The new file keeps the permissions of the old one.
void saveFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);
void saveFileAtomic(const std::string& path, const std::string& bytes);

// The two halves of saveFileAtomic, for writers that produce their bytes in
// pieces.  createReplacement opens the sibling "<path>.saving" and returns
// its descriptor (EFCreateError as above); commitReplacement flushes and
// closes it and, when `written` says every byte went out, renames it over
// path; otherwise, or when that fails, it removes the sibling and throws
// EWriteError "Cannot write file %s".
// abandonReplacement closes and removes the sibling, leaving path as it was.
int createReplacement(const std::string& path);
void commitReplacement(const std::string& path, int fd, bool written);
void abandonReplacement(const std::string& path, int fd);

// Writes every byte to fd, retrying short and interrupted writes; false on
// any failure.
bool writeAllBytes(int fd, const uint8_t* data, size_t size);

// Copies a file unless the target exists; reports failure by its result.
bool copyFileNoOverwrite(const std::string& from, const std::string& to);

// Line-oriented text files: lines end in CR LF when written; reading
// accepts CR LF, LF and CR.
std::vector<std::string> splitLines(const std::string& text);
std::vector<std::string> readLines(const std::string& path);
std::string joinLinesCrLf(const std::vector<std::string>& lines);
void writeLinesAtomic(const std::string& path, const std::vector<std::string>& lines);

// Latin-1 bytes <-> std::filesystem paths.
std::filesystem::path toFsPath(const std::string& path);
std::string fromFsPath(const std::filesystem::path& path);

} // namespace dt
