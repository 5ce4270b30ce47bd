/*
 * Writes one WAV file per render pass. exportStems mixes each pass alone through mixByWindows into
 * its own file-backed work image, scaling that pass's progress into the whole export's share. It
 * then pads every stem to the longest stem's frame count and saves each under a name from
 * stemFileName and stemName. The work files are removed after success, after a stop and on any
 * exception.
 */
#include "render/StemExport.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "kits/InstrumentName.h"
#include "render/WavAudio.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace dt {

// Control characters, DEL, '/', '\\' and ':' become '_'. Positions below 10 get a leading zero:
// position 3 and "Hi:hat" give "03 Hi_hat.wav", while position 123 gives "123 Hi_hat.wav".
std::string stemFileName(int position, const std::string& name)
{
    std::string safe;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        safe += byte < 32 || c == '/' || c == '\\' || c == ':' || c == 127 ? '_' : c;
    }
    // A name of dots alone would leave the folder.
    if (safe.empty() || safe.find_first_not_of('.') == std::string::npos)
        safe = "Sound";
    const std::string number = intToStr(position);
    return (number.size() < 2 ? "0" + number : number) + " " + safe + ".wav";
}

std::string stemName(const RenderInstrument& instrument, const std::vector<std::string>& instrumentList)
{
    if (!instrument.kit)
        return instrument.label;
    const auto index = static_cast<size_t>(instrument.index);
    // A kit index outside the instrument list falls back to the pass's label.
    return index < instrumentList.size() ? bareInstrumentName(instrumentList[index]) : instrument.label;
}

std::vector<std::string> exportStems(const music::Timeline& song, int kitLastIndex,
                                     const std::vector<std::string>& instrumentList,
                                     const std::vector<RenderInstrument>& passes, const std::string& folder,
                                     const std::string& workFolder, wavaudio::TWave& source, const MixPoll& poll)
{
    std::vector<std::unique_ptr<wavaudio::TWave>> stems;
    // Each work image is destroyed before its file is removed, so it no longer holds the file.
    auto removeWorkFiles = [&] {
        for (auto& stem : stems) {
            const std::string file = stem->FileName;
            stem.reset();
            std::remove(toFsPath(file).c_str());
        }
    };
    try {
        int64_t frames = 0;
        for (size_t p = 0; p < passes.size(); ++p) {
            auto stem = std::make_unique<wavaudio::TWave>();
            stem->FileName = joinPath(workFolder, "stem" + intToStr(static_cast<int>(p) + 1) + ".tmp");
            stem->SetUseFile(true);
            stems.push_back(std::move(stem));
            // Each stem is one pass of the full mix, so each mixes with the
            // source image the passes before it left.
            const double share = 1.0 / static_cast<double>(passes.size());
            const bool mixed = mixByWindows(song, kitLastIndex, {passes[p]}, *stems.back(), source,
                                            [&](double done, const std::string& label) {
                                                // Without a poll the mix never stops early.
                                                return !poll || poll((static_cast<double>(p) + done) * share, label);
                                            });
            if (!mixed) {
                removeWorkFiles();
                return {};
            }
            // The longest stem sets the length every stem is padded to.
            frames = std::max(frames, stems.back()->SampleCount);
        }
        std::vector<std::string> written;
        for (size_t p = 0; p < passes.size(); ++p) {
            wavaudio::TWave& stem = *stems[p];
            // A sound that ends early is followed by silence to the song's end.
            stem.FileData()->SetSize(frames * stem.BlockAlign);
            const std::string path =
                joinPath(folder, stemFileName(static_cast<int>(p) + 1, stemName(passes[p], instrumentList)));
            stem.SaveToFile(path);
            written.push_back(path);
        }
        removeWorkFiles();
        return written;
    } catch (...) {
        removeWorkFiles();
        throw;
    }
}

} // namespace dt
