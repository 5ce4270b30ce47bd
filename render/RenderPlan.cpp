/*
 * Shared steps of the render, the stem export and the MIDI export. They cover the rules and
 * pattern source a timeline is built from, the numbering of hits as instrument list entries, the
 * temp copy paths, and each instrument's settings with its per-hit gain and rate. Kit sounds keep
 * their own numbers and slot n follows the kit at kitLastIndex + n, so every caller sees the same
 * entry numbers, labels and copy paths.
 */
#include "render/RenderPlan.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "library/PatternFile.h"
#include "music/Gain.h"
#include "music/PatternFormat.h"
#include "render/WavAudio.h"

#include <algorithm>

namespace dt {

music::TimelineRules renderRules()
{
    music::TimelineRules rules;
    rules.lookup = music::Lookup::Render;
    return rules;
}

music::TimelineRules midiRules(std::optional<int> globalTempo)
{
    music::TimelineRules rules = renderRules();
    // A given tempo turns global speed on. Without one, the start tempo is filled in but global
    // speed stays off.
    rules.globalSpeed = globalTempo.has_value();
    rules.globalTempo = globalTempo.value_or(music::Pattern::kStartTempo);
    return rules;
}

music::PatternSource patternFiles(const std::string& workingFolder)
{
    // The folder is captured by value, so the source outlives the caller's string, and each call
    // reads the named pattern file afresh.
    return [workingFolder](const std::string& name) {
        return music::readPatternToPlay(readLines(patternFilePath(workingFolder, name)));
    };
}

int instrumentIndex(const music::Hit& hit, int kitLastIndex)
{
    // With kitLastIndex 20, slot 3 is entry 23.
    if (hit.kind == music::Hit::Kind::Slot)
        return kitLastIndex + hit.number;
    return hit.number;
}

std::vector<int> instrumentsInOrderOfUse(const music::Timeline& song, int kitLastIndex)
{
    std::vector<int> used;
    for (const music::Hit& hit : song.hits) {
        const int index = instrumentIndex(hit, kitLastIndex);
        // Entries 0 and below are left out; the linear search keeps only the first use of each
        // entry, in the order of use.
        if (index > 0 && std::find(used.begin(), used.end(), index) == used.end())
            used.push_back(index);
    }
    return used;
}

std::vector<int> usedInstruments(const music::Timeline& song, int kitLastIndex)
{
    std::vector<int> used = instrumentsInOrderOfUse(song, kitLastIndex);
    std::sort(used.begin(), used.end());
    return used;
}

int sequenceItems(const music::Timeline& song)
{
    const auto entries =
        std::count_if(song.steps.begin(), song.steps.end(), [](const music::Step& step) { return step.startsEntry; });
    // Two per entry, six per step, and one more: two entries of 16 steps give 2 × 2 + 6 × 32 + 1 =
    // 197.
    return static_cast<int>(2 * entries + 6 * static_cast<int64_t>(song.steps.size()) + 1);
}

std::string kitCopyPath(const std::string& workingFolder, int index)
{
    return joinPath(workingFolder, "temp/" + intToStr(index) + ".wav");
}

std::string slotCopyPath(const std::string& workingFolder, int slot)
{
    return joinPath(workingFolder, "temp/sample" + intToStr(slot) + ".wav");
}

std::string renderWorkFile(const std::string& workingFolder)
{
    return joinPath(workingFolder, "work1.tmp");
}

RenderInstrument kitInstrument(const std::string& workingFolder, int index, const std::string& name, int32_t pan)
{
    RenderInstrument instrument;
    instrument.index = index;
    instrument.kit = true;
    instrument.sourceFile = kitCopyPath(workingFolder, index);
    instrument.label = name;
    instrument.pan = music::renderKitPan(pan);
    return instrument;
}

RenderInstrument slotInstrument(const std::string& workingFolder, int kitLastIndex, int slot,
                                const SlotSettings& settings)
{
    RenderInstrument instrument;
    instrument.index = kitLastIndex + slot;
    instrument.kit = false;
    instrument.sourceFile = slotCopyPath(workingFolder, slot);
    instrument.label = "Sample " + intToStr(slot);
    instrument.slotFrequency = settings.frequency;
    instrument.slotVolume = music::renderSlotGain(settings.volume);
    instrument.pan = music::renderSlotPan(settings.pan);
    return instrument;
}

double hitVolume(const RenderInstrument& instrument, int level)
{
    return instrument.kit ? music::renderKitGain(level) : instrument.slotVolume;
}

int32_t hitFrequency(const RenderInstrument& instrument, const wavaudio::TWave& source)
{
    // A slot frequency of 0 plays the sound at its own sample rate.
    if (instrument.kit || instrument.slotFrequency == 0)
        return source.SampleRate;
    return instrument.slotFrequency;
}

} // namespace dt
