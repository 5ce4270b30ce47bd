#include "render/SlotFiles.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
#include "sound/ConvertedSounds.h"
#include "sound/mixer/MixerTypes.h"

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
    return std::vector<SlotSettings>(patternfile::SlotCount);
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

std::vector<std::string> songPlayList(const std::vector<std::string>& lines)
{
    std::vector<std::string> playList;
    for (size_t at = 0;; ++at) {
        const std::string& line = patternfile::line(lines, at);
        if (line.compare(0, 2, "<*") == 0)
            return playList;
        playList.push_back(line);
    }
}

void readSongSlots(const std::vector<std::string>& lines, std::vector<SlotSettings>& sampleSlots,
                   const std::string& workingFolder)
{
    size_t at = songPlayList(lines).size();
    for (SlotSettings& slot : sampleSlots) {
        setSlotFile(slot, patternfile::line(lines, ++at), workingFolder);
        setSlotFrequency(slot, strToInt(patternfile::line(lines, ++at)));
        if (patternfile::line(lines, ++at) == "//") {
            setSlotPan(slot, strToInt(patternfile::line(lines, ++at)));
            ++at;
        }
    }
}

void readPatternSlots(const std::vector<std::string>& lines, std::vector<SlotSettings>& sampleSlots,
                      const std::string& workingFolder)
{
    // The slot section follows the loop count.
    size_t at = patternfile::tempoLine(patternfile::length(lines)) + 1;
    for (SlotSettings& slot : sampleSlots) {
        if (++at >= lines.size())
            break;
        const std::string& fileName = lines[at];
        if (isBlankSlotFile(fileName)) {
            ++at;
            continue;
        }
        setSlotFile(slot, fileName, workingFolder);
        setSlotFrequency(slot, strToInt(patternfile::line(lines, ++at)));
    }
}

} // namespace dt
