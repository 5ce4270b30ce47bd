#include "render/RenderCopies.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "render/RenderPlan.h"
#include "sound/SoundFileImport.h"
#include "sound/Wave.h"

#include <filesystem>

namespace dt {

namespace {

// An old copy is replaced even when it was made read-only; one that cannot
// be deleted is simply written over.
void removeCopy(const std::string& path)
{
    std::error_code error;
    const auto file = toFsPath(path);
    if (!std::filesystem::exists(file, error))
        return;
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, error);
    std::filesystem::remove(file, error);
}

// A slot's sound as the render mixes it: a WAV file the program reads
// as it is, a sound in any other format converted to 16-bit PCM.
TWave slotSound(const std::string& file)
{
    TWave wave;
    try {
        wave.LoadFromFile(file);
        if (wave.Size() == 0 || isPlainSound(wave))
            return wave;
    } catch (const EWaveStreamError&) {
    } catch (const EReadError&) {
    }
    return convertSoundFile(file);
}

} // namespace

void writeRenderCopies(const std::string& workingFolder, const std::vector<const TWave*>& kitSounds,
                       const std::vector<std::string>& slotFiles)
{
    std::error_code error;
    std::filesystem::create_directories(toFsPath(joinPath(workingFolder, "temp")), error);
    const int kitCount = static_cast<int>(kitSounds.size());
    const int slotCount = static_cast<int>(slotFiles.size());
    for (int n = 0; n < kitCount; ++n)
        removeCopy(kitCopyPath(workingFolder, n));
    for (int n = 1; n <= slotCount; ++n)
        removeCopy(slotCopyPath(workingFolder, n));

    for (int n = 0; n < kitCount; ++n)
        kitSounds[static_cast<size_t>(n)]->SaveToFile(kitCopyPath(workingFolder, n));
    for (int n = 1; n <= slotCount; ++n) {
        std::string file = slotFiles[static_cast<size_t>(n - 1)];
        if (file.empty() || file == "Blank.wav")
            file = resolveCaseInsensitive(joinPath(workingFolder, "Blank.wav"));
        slotSound(file).SaveToFile(slotCopyPath(workingFolder, n));
    }
}

} // namespace dt
