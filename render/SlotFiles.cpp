#include "render/SlotFiles.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "music/PatternFormat.h"
#include "music/SongFormat.h"
#include "sound/ConvertedSounds.h"
#include "sound/mixer/MixerTypes.h"

#include <algorithm>
#include <exception>

namespace dt {

namespace {

std::string inFolder(const std::string& workingFolder, const std::string& name)
{
    if (!name.empty() && name.front() == '/')
        return resolveCaseInsensitive(name);
    return resolveCaseInsensitive(joinPath(workingFolder, name));
}

} // namespace

std::vector<SlotSettings> startingSlots()
{
    return std::vector<SlotSettings>(music::kSlotCount);
}

void setSlotFile(SlotSettings& slot, const std::string& fileName, const std::string& workingFolder)
{
    if (fileName == slot.file)
        return;
    const std::string path = fileName.empty() ? fileName : inFolder(workingFolder, fileName);
    if (holdsSoundFile(slot.file, path, workingFolder))
        return;
    slot = SlotSettings{};
    slot.file.clear();
    if (!path.empty())
        slot.file = playableSoundFile(path, workingFolder);
}

void setSlotFrequency(SlotSettings& slot, int32_t frequency)
{
    // A player plays at its file's own rate until it is told another; the
    // render reads 0 as that rate.
    if (slot.file.empty())
        return;
    if (frequency == MixerRange::FrequencyOriginal
        || (frequency >= MixerRange::FrequencyMin && frequency <= MixerRange::FrequencyMax))
        slot.frequency = frequency;
}

void setSlotPan(SlotSettings& slot, int32_t pan)
{
    if (!slot.file.empty() && pan >= MixerRange::PanLeft && pan <= MixerRange::PanRight)
        slot.pan = pan;
}

namespace {

// Sets the slots from the slot lines a file gave, in order, as the players
// are set: a file, then its frequency and pan where the file gave them.
// Lines for an empty slot ("Blank.wav" in any folder) are passed over
// where `keepEmpty` says so, as loading a pattern does.
void setSlots(const std::vector<music::SlotLine>& slotLines, std::vector<SlotSettings>& sampleSlots,
              const std::string& workingFolder, bool keepEmpty)
{
    for (size_t n = 0; n < slotLines.size() && n < sampleSlots.size(); ++n) {
        const music::SlotLine& line = slotLines[n];
        if (keepEmpty && line.empty())
            continue;
        SlotSettings& slot = sampleSlots[n];
        setSlotFile(slot, line.file, workingFolder);
        if (line.frequency)
            setSlotFrequency(slot, *line.frequency);
        if (line.pan)
            setSlotPan(slot, *line.pan);
    }
}

// Reads a file into `into`, keeping what was read before a fault, which
// is handed back.
template <typename File>
std::exception_ptr readKeepingWhatCameBefore(void (*read)(const std::vector<std::string>&, File&),
                                             const std::vector<std::string>& lines, File& into)
{
    try {
        read(lines, into);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

std::vector<std::string> songPlayList(const std::vector<std::string>& lines)
{
    music::SongFile file;
    const std::exception_ptr fault = readKeepingWhatCameBefore(music::readSongFile, lines, file);
    // Only a file without a slot section fails before its play list ends.
    const bool slotsFollow =
        std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("<*"); });
    if (fault && !slotsFollow)
        std::rethrow_exception(fault);
    return file.playList.names();
}

void readSongSlots(const std::vector<std::string>& lines, std::vector<SlotSettings>& sampleSlots,
                   const std::string& workingFolder)
{
    music::SongFile file;
    const std::exception_ptr fault = readKeepingWhatCameBefore(music::readSongFile, lines, file);
    // The slots before a fault are set, the one at fault with what it had.
    setSlots(file.sampleSlots, sampleSlots, workingFolder, false);
    if (fault)
        std::rethrow_exception(fault);
}

void readPatternSlots(const std::vector<std::string>& lines, std::vector<SlotSettings>& sampleSlots,
                      const std::string& workingFolder)
{
    music::PatternFile file;
    const std::exception_ptr fault = readKeepingWhatCameBefore(music::readPatternFile, lines, file);
    setSlots(file.sampleSlots, sampleSlots, workingFolder, true);
    // A fault before the slot section (the length, the grid, the tempo or
    // the loops) leaves no slot read; building the play list reads those
    // lines and reports it.
    if (fault && !file.sampleSlots.empty())
        std::rethrow_exception(fault);
}

} // namespace dt
