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
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string stemOf(const std::string& path)
{
    const std::string name = fileNamePart(path);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    return stem.empty() ? std::string("sound") : stem;
}

} // namespace

ImportedSound importSoundFile(const std::string& path, const std::string& workingFolder)
{
    ImportedSound sound;
    sound.playable = path;
    sound.wave = loadSoundFile(path, &sound.converted);
    if (!sound.converted)
        return sound;

    std::error_code error;
    const std::string absolute = fromFsPath(std::filesystem::absolute(toFsPath(path), error).lexically_normal());
    const std::string folder = joinPath(workingFolder, "temp/converted/" + pathHash(absolute));
    std::filesystem::create_directories(toFsPath(folder), error);
    sound.playable = joinPath(folder, stemOf(path) + ".wav");
    sound.wave.SaveToFile(sound.playable);
    saveFileAtomic(joinPath(folder, kSourceName), absolute);
    return sound;
}

void openSoundFile(TAudioFileStream& player, const std::string& fileName, const std::string& workingFolder)
{
    if (fileName.empty()) {
        player.SetFileName(fileName);
        return;
    }
    const ImportedSound sound = importSoundFile(resolveCaseInsensitive(fileName), workingFolder);
    if (!sound.converted) {
        player.SetFileName(fileName);
        return;
    }
    // The copy keeps its name from one conversion to the next, and a player
    // given the name it has keeps the file it opened.
    if (player.FileName() == sound.playable)
        player.SetFileName("");
    player.SetFileName(sound.playable);
}

std::string originalSoundFile(const std::string& playable)
{
    const std::filesystem::path file = toFsPath(playable);
    const std::filesystem::path folder = file.parent_path();
    if (folder.parent_path().filename() != "converted" || folder.parent_path().parent_path().filename() != "temp")
        return playable;
    try {
        const std::vector<uint8_t> bytes = readFileBytes(fromFsPath(folder / kSourceName));
        const std::string source(bytes.begin(), bytes.end());
        return source.empty() ? playable : source;
    } catch (const std::exception&) {
        return playable;
    }
}

} // namespace dt
