/*
 * Renders, and exports as MIDI and as stems, a song given as a SongRenderInput without the render
 * window. The render and the stems first write fresh copies of the kit sounds and slot files into
 * the temp folder, which the mixing then reads. Every progress callback returns true, so none of
 * these jobs can be stopped midway. The render always mixes window by window and always saves
 * through saveRender, with no fall-back file.
 */
#include "render/SongRender.h"

#include "common/Files.h"
#include "render/CompressedRender.h"
#include "render/MidiExport.h"
#include "render/RenderCopies.h"
#include "render/StemExport.h"
#include "render/WavAudio.h"
#include "render/WindowedMix.h"

#include <cstdio>
#include <filesystem>

namespace dt {

namespace {

// The kit's waves and the slots' file names are passed in instrument order; the pointers refer
// into input.kit, so input must outlive the call.
void writeCopies(const SongRenderInput& input)
{
    std::vector<const TWave*> kitSounds;
    for (const KitSound& sound : input.kit)
        kitSounds.push_back(&sound.wave);
    std::vector<std::string> slotFiles;
    for (const SlotSettings& slot : input.sampleSlots)
        slotFiles.push_back(slot.file);
    writeRenderCopies(input.workingFolder, kitSounds, slotFiles);
}

// A caller may pass no progress callback at all.
void tell(const RenderProgress& progress, double done, const std::string& label)
{
    if (progress)
        progress(done, label);
}

} // namespace

void renderSong(const SongRenderInput& input, const std::string& path, const RenderProgress& progress)
{
    writeCopies(input);
    const std::string workFile = renderWorkFile(input.workingFolder);
    // The work file goes, also after a failure, unless it is the file asked
    // for.
    struct WorkFileRemoval {
        const std::string& workFile;
        const std::string& path;
        ~WorkFileRemoval()
        {
            std::error_code error;
            if (!std::filesystem::equivalent(toFsPath(workFile), toFsPath(path), error))
                std::remove(toFsPath(workFile).c_str());
        }
    } removal{workFile, path};

    wavaudio::TWave output;
    output.FileName = workFile;
    output.SetUseFile(true);
    wavaudio::TWave source;
    mixByWindows(input.song, kitLastIndex(input), usedRenderInstruments(input), output, source,
                 [&](double done, const std::string& label) {
                     tell(progress, done, label);
                     return true;
                 });
    // Compressed output is labelled "Encoding"; a WAV file reports an empty label.
    const std::string label = renderFileTypeOf(path) == RenderFileType::Wav ? std::string() : "Encoding";
    saveRender(output, path, [&](double done) {
        tell(progress, done, label);
        return true;
    });
}

void exportSongMidi(const SongRenderInput& input, const std::string& path)
{
    MidiSong song;
    song.song = input.song;
    song.instrumentList = instrumentList(input);
    song.kitLastIndex = kitLastIndex(input);
    song.instruments = usedRenderInstruments(input);
    // The whole file is built in memory first and then replaces `path` through saveFileAtomic.
    saveFileAtomic(path, midiFileBytes(song));
}

std::vector<std::string> exportSongStems(const SongRenderInput& input, const std::string& folder,
                                         const RenderProgress& progress)
{
    writeCopies(input);
    wavaudio::TWave source;
    return exportStems(input.song, kitLastIndex(input), instrumentList(input), usedRenderInstruments(input), folder,
                       joinPath(input.workingFolder, "temp"), source, [&](double done, const std::string& label) {
                           tell(progress, done, label);
                           return true;
                       });
}

} // namespace dt
