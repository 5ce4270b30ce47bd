#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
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

// The program's text is Latin-1, the desktop's file names are UTF-8: every
// path crosses between them here, on its way to or from the file system.

// A path of the program's text as the file system spells it.  A file whose
// name an older version wrote in Latin-1 bytes is still found: when the
// UTF-8 spelling of the last part names nothing and the Latin-1 bytes name a
// file, those are used.
std::filesystem::path toFsPath(const std::string& path);
// A path the file system gave, as the program's text.  A part that is not
// UTF-8 (a name an older version wrote) is taken as the Latin-1 bytes it is.
// A character Latin-1 cannot hold is refused: EInvalidName "Cannot use
// <path>: the character "<U+20AC>" in its name cannot be stored ...", the
// name written with each such character as characterCode shows it.
std::string fromFsPath(const std::filesystem::path& path);
// fromFsPath of each path given as the file system's bytes (a drop, a
// command line); the first refusal refuses them all.
std::vector<std::string> fromFsPaths(const std::vector<std::string>& paths);
// fromFsPath without the refusal: nothing for a name Latin-1 cannot hold.
std::optional<std::string> fsPathText(const std::filesystem::path& path);

// The process's current folder as the program's text; "." (the folder named
// relatively) when its path has a character the program's text cannot hold.
std::string currentFolderText();

std::string latin1ToUtf8(const std::string& text);
// How messages name a character Latin-1 cannot hold: "<U+20AC>".
std::string characterCode(char32_t code);
// A message for the desktop: UTF-8, each characterCode back as its character.
std::string displayedUtf8(const std::string& message);

} // namespace dt
