/*
 * Gives sounds the players cannot open a WAV copy under the working folder, and maps names between
 * originals and copies. Each original gets a folder named by a hash of its normalized absolute
 * path, so it always lands in the same place. That folder also holds a note naming the original,
 * which originalSoundFile reads back. holdsSoundFile and openSoundFile decide from names alone
 * whether a player already has a sound.
 */
#include "sound/ConvertedSounds.h"

#include "common/Files.h"
#include "sound/AudioStream.h"
#include "sound/SoundFileImport.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace dt {

namespace {

constexpr const char* kSourceName = "source";

// FNV-1a: a stable name for the copy of each original path.
std::string pathHash(const std::string& path)
{
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (const char c : path) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001B3ULL;
    }
    char text[17];
    // Zero-padded to 16 hex digits, which with the terminator fills text exactly.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string stemOf(const std::string& path)
{
    const std::string name = fileNamePart(path);
    const size_t dot = name.rfind('.');
    // rfind takes the last dot, so "a.b.ogg" gives "a.b"; a leading dot, as in ".hidden", keeps
    // the whole name.
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    // An empty name falls back to "sound", so the copy is never just ".wav".
    return stem.empty() ? std::string("sound") : stem;
}

std::string absolutePath(const std::string& path)
{
    std::error_code error;
    // lexically_normal makes "w/./a/../b.mp3" and "w/b.mp3" one string, so both spellings share a
    // copy folder.
    return fromFsPath(std::filesystem::absolute(toFsPath(path), error).lexically_normal());
}

std::string copyFolder(const std::string& path, const std::string& workingFolder)
{
    return joinPath(workingFolder, "temp/converted/" + pathHash(absolutePath(path)));
}

// Where the copy of a sound in another format lies: the same place for the
// same original every time.
std::string convertedCopyPath(const std::string& path, const std::string& workingFolder)
{
    return joinPath(copyFolder(path, workingFolder), stemOf(path) + ".wav");
}

// Writes the copy of a converted sound (replacing an older copy of the same
// file) with the note of its original; returns the copy's path.
std::string saveConvertedCopy(const TWave& wave, const std::string& path, const std::string& workingFolder)
{
    std::error_code error;
    const std::string folder = copyFolder(path, workingFolder);
    std::filesystem::create_directories(toFsPath(folder), error);
    std::string copy = convertedCopyPath(path, workingFolder);
    wave.SaveToFile(copy);
    // The note is written after the copy and holds the absolute path that originalSoundFile later
    // reads back.
    saveFileAtomic(joinPath(folder, kSourceName), absolutePath(path));
    return copy;
}

} // namespace

ImportedSound importSoundFile(const std::string& path, const std::string& workingFolder)
{
    ImportedSound sound;
    sound.playable = path;
    // loadSoundFile reports through sound.converted whether the data had to be converted;
    // otherwise playable stays the original path.
    sound.wave = loadSoundFile(path, &sound.converted);
    if (sound.converted)
        sound.playable = saveConvertedCopy(sound.wave, path, workingFolder);
    return sound;
}

std::string playableSoundFile(const std::string& path, const std::string& workingFolder)
{
    if (isPlainWaveFile(path))
        return path;
    return saveConvertedCopy(convertSoundFile(path), path, workingFolder);
}

bool holdsSoundFile(const std::string& held, const std::string& path, const std::string& workingFolder)
{
    // An empty held name never matches, even for an empty path.
    return !held.empty() && (held == path || held == convertedCopyPath(path, workingFolder));
}

void openSoundFile(TAudioFileStream& player, const std::string& fileName, const std::string& workingFolder)
{
    if (fileName == player.FileName())
        return;
    if (fileName.empty()) {
        player.SetFileName(fileName);
        return;
    }
    // The holds check uses the resolved name, because the copy path is derived from it.
    const std::string path = resolveCaseInsensitive(fileName);
    if (holdsSoundFile(player.FileName(), path, workingFolder))
        return;
    try {
        const std::string playable = playableSoundFile(path, workingFolder);
        // A plain file keeps the name as given; the player finds it alike.
        player.SetFileName(playable == path ? fileName : playable);
    } catch (...) {
        // Clearing before rethrowing leaves the player with no file rather than its previous one.
        player.SetFileName("");
        throw;
    }
}

std::string originalSoundFile(const std::string& playable)
{
    const std::filesystem::path file = toFsPath(playable);
    const std::filesystem::path folder = file.parent_path();
    // For "/w/temp/converted/abc/drum.wav" the folder's parent is "converted" and its grandparent
    // is "temp"; any other layout is not treated as a copy.
    if (folder.parent_path().filename() != "converted" || folder.parent_path().parent_path().filename() != "temp")
        return playable;
    try {
        const std::vector<uint8_t> bytes = readFileBytes(fromFsPath(folder / kSourceName));
        const std::string source(bytes.begin(), bytes.end());
        // A missing, unreadable or empty note leaves the name as given.
        return source.empty() ? playable : source;
    } catch (const std::exception&) {
        return playable;
    }
}

} // namespace dt
