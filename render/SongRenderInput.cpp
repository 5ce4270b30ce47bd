/*
 * Turns a command-line render request into a SongRenderInput, and maps the instruments a song uses
 * to what the mixer needs. loadSongRenderInput first checks the input's type and place, reads its
 * play list and checks --from, and only then loads the kit (with Panning.dat pans when present)
 * and sets the sample slots, because setting slots may write converted copies. The timeline is
 * built last, by the render's rules, from the entry that --from names. instrumentList,
 * kitLastIndex and usedRenderInstruments all read the same numbering: kit vector position n is
 * instrument n, and slot N is kitLast + N.
 */
#include "render/SongRenderInput.h"

#include "common/Files.h"
#include "common/Numbers.h"
#include "kits/KitImport.h"
#include "library/PatternFile.h"
#include "render/PanningFile.h"
#include "render/SlotFiles.h"
#include "sound/WaveCollection.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace dt {

namespace {

// An absolute name is used exactly as given; a relative one is looked up in the working folder,
// with letter case ignored when the exact name is absent.
std::string inFolder(const std::string& workingFolder, const std::string& name)
{
    if (!name.empty() && name.front() == '/')
        return name;
    return resolveCaseInsensitive(joinPath(workingFolder, name));
}

std::vector<KitSound> loadKit(const std::string& path, const std::string& workingFolder)
{
    TWaveCollection kit;
    loadAnyKitFile(path, kit);
    // Pans come from the settings file where there is one; without it the
    // kit keeps its own.
    const std::string panning = joinPath(workingFolder, "Panning.dat");
    std::error_code error;
    // An error while checking is treated like a missing file, so the kit keeps its own pans.
    if (std::filesystem::exists(toFsPath(panning), error))
        applyPanningLines(kit, readLines(panning));
    std::vector<KitSound> sounds;
    for (int i = 0; i < kit.Count(); ++i) {
        const TWaveCollectionItem& item = kit.Items(i);
        // Sounds keep the collection's order, so position i in the vector is instrument index i.
        sounds.push_back({item.Name(), item.Wave(), item.Pan()});
    }
    return sounds;
}

} // namespace

std::vector<std::string> instrumentList(const SongRenderInput& input)
{
    std::vector<std::string> names;
    for (const KitSound& sound : input.kit)
        names.push_back(sound.name);
    // Slot names start at 1: a 9-sound kit with 32 slots gives 41 names, the last being
    // "Sample32".
    for (size_t n = 1; n <= input.sampleSlots.size(); ++n)
        names.push_back("Sample" + intToStr(static_cast<int64_t>(n)));
    return names;
}

int kitLastIndex(const SongRenderInput& input)
{
    // Position 0 is counted as a kit index, so a 9-sound kit has its last index at 8 and slot 1
    // becomes instrument 9; an empty kit gives -1.
    return static_cast<int>(input.kit.size()) - 1;
}

std::vector<RenderInstrument> usedRenderInstruments(const SongRenderInput& input)
{
    const int kitLast = kitLastIndex(input);
    std::vector<RenderInstrument> instruments;
    for (const int index : usedInstruments(input.song, kitLast)) {
        if (index <= kitLast) {
            const KitSound& sound = input.kit[static_cast<size_t>(index)];
            instruments.push_back(kitInstrument(input.workingFolder, index, sound.name, sound.pan));
        } else {
            // Slots are numbered from 1, so with a last kit index of 8, instrument 11 is slot 3
            // and reads sampleSlots[2].
            const int slot = index - kitLast;
            instruments.push_back(
                slotInstrument(input.workingFolder, kitLast, slot, input.sampleSlots[static_cast<size_t>(slot - 1)]));
        }
    }
    return instruments;
}

SongRenderInput loadSongRenderInput(const SongRenderRequest& request)
{
    const std::string& folder = request.workingFolder;
    const std::string extension = lowerExtension(request.input);
    // The extension is compared in lower case, so "SONG.SNG" counts as a song.
    const bool song = extension == ".sng";
    if (!song && extension != ".pat")
        throw EWrongRenderRequest("the input " + request.input + " is neither a song (.sng) nor a pattern (.pat)");
    // A pattern is read again below by its name from the working folder, so a pattern elsewhere
    // would read a different file or none.
    if (!song && fromFsPath(toFsPath(request.input).parent_path()) != folder)
        throw EWrongRenderRequest("the pattern " + request.input + " is not in the working folder " + folder
                                  + " (use --workdir)");

    // The play list is checked before anything is read into the slots,
    // which may write converted copies.
    const std::string patternName = fromFsPath(toFsPath(request.input).stem());
    const std::vector<std::string> lines = readLines(song ? request.input : patternFilePath(folder, patternName));
    // A pattern plays as a one-entry play list made of its own name.
    const std::vector<std::string> playList = song ? songPlayList(lines) : std::vector<std::string>{patternName};
    if (playList.empty())
        throw EWrongRenderRequest("the song " + request.input + " has an empty play list: nothing to render");
    // A --from of 0 or below is treated as 1 below; for example, --from 3 on a two-entry list is
    // rejected, and --from 2 starts at entry index 1.
    if (request.from > static_cast<int>(playList.size()))
        throw EWrongRenderRequest("--from " + intToStr(request.from) + " is past the end of the play list of "
                                  + request.input + " (" + intToStr(static_cast<int64_t>(playList.size()))
                                  + " entries)");

    SongRenderInput input;
    input.workingFolder = folder;
    input.kit = loadKit(inFolder(folder, request.kitFile), folder);
    input.sampleSlots = startingSlots();
    if (song)
        readSongSlots(lines, input.sampleSlots, folder);
    else
        readPatternSlots(lines, input.sampleSlots, folder);
    music::Kit kit;
    // Both lists are emptied first so they hold only the loaded kit's names and pans, in the same
    // order.
    kit.names.clear();
    kit.pans.clear();
    for (const KitSound& sound : input.kit) {
        kit.names.push_back(sound.name);
        kit.pans.push_back(sound.pan);
    }
    input.song = music::songTimeline(music::PlayList::of(playList), std::max(request.from, 1) - 1, patternFiles(folder),
                                     kit, renderRules());
    return input;
}

} // namespace dt
