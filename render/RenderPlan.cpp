#include "render/RenderPlan.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "render/WavAudio.h"

namespace dt {

std::string blankLevel(const std::string& item)
{
    // A text of exactly 11 characters has no 12th to blank.
    if (item.size() <= 11)
        return item;
    std::string text = item;
    text[11] = ' ';
    return text;
}

int renderLevel(const std::string& item)
{
    if (item.size() <= 10)
        return 0;
    const char digit = item[11];
    return digit == ' ' ? 1 : strToInt(std::string(1, digit));
}

std::string PlaySequenceWalk::take(const std::vector<std::string>& items)
{
    if (next_ >= items.size()) {
        ended_ = true;
        ++cells_;
        return "%%%";
    }
    std::string item = items[next_++];
    ++taken_;
    if (item == "//") {
        if (next_ >= items.size()) {
            ended_ = true;
            return item;
        }
        const int tempo = strToInt(items[next_++]);
        ++taken_;
        stepLength_ = static_cast<double>(tempo) * 2 * 0.001;
        cells_ = 0;
    } else {
        ++cells_;
        ended_ = item == "%%%";
    }
    return item;
}

void PlaySequenceWalk::finishItem()
{
    if (cells_ == 6) {
        cells_ = 0;
        time_ += stepLength_;
    }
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
    instrument.pan = pan * 0.0005;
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
    instrument.slotVolume = (static_cast<double>(settings.volume) + 4000) * 0.00025;
    instrument.pan = settings.pan * 0.00025;
    return instrument;
}

double hitVolume(const RenderInstrument& instrument, int level)
{
    return instrument.kit ? (10 - level) / 9.0 : instrument.slotVolume;
}

int32_t hitFrequency(const RenderInstrument& instrument, const wavaudio::TWave& source)
{
    if (instrument.kit || instrument.slotFrequency == 0)
        return source.SampleRate;
    return instrument.slotFrequency;
}

} // namespace dt
