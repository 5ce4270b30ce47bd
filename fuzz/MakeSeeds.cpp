// Writes the seed corpora of the fuzz targets: files made by the program's
// own writers, one folder per reader.  Usage: drumtide-fuzz-seeds FOLDER
#include "common/Files.h"
#include "common/Numbers.h"
#include "common/Stream.h"
#include "kits/KitFile.h"
#include "music/PatternFormat.h"
#include "music/SongFormat.h"
#include "render/WavAudio.h"
#include "sound/Wave.h"
#include "sound/WaveCollection.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace dt {
namespace {

using Bytes = std::vector<uint8_t>;

class SeedFolder {
public:
    // Builds root/reader and creates it, with any missing parents, at once, so each later add only
    // writes its file.
    SeedFolder(const std::string& root, const std::string& reader) : path_(joinPath(root, reader))
    {
        std::filesystem::create_directories(toFsPath(path_));
    }

    // Both overloads write through the atomic savers, so a seed file is either whole or absent;
    // the byte form suits binary images, the line form the text formats.
    void add(const std::string& name, const Bytes& bytes) const { saveFileAtomic(joinPath(path_, name), bytes); }
    void add(const std::string& name, const std::vector<std::string>& lines) const
    {
        writeLinesAtomic(joinPath(path_, name), lines);
    }

private:
    std::string path_;
};

// Fills a buffer with bytes that change from one to the next, so a sound is never silent; for
// example i = 0 gives 11, i = 1 gives 48, and i = 7 gives 270, kept as 14.
Bytes ramp(size_t bytes)
{
    Bytes data(bytes);
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(i * 37 + 11);
    return data;
}

TWave pcm(uint32_t rate, uint16_t bits, uint16_t channels, size_t bytes)
{
    TWave wave;
    wave.SetPCM(rate, bits, channels, ramp(bytes));
    return wave;
}

// The image is exactly what TWave's own writer puts in a stream.
Bytes image(const TWave& wave)
{
    MemoryStream stream;
    wave.SaveToStream(stream);
    return stream.Bytes();
}

// The sound layer's images: the common formats, a format block with extra
// bytes, and an odd data length.
std::vector<std::pair<std::string, Bytes>> waveImages()
{
    // This copy of the format block gets four bytes appended, and its byte 16 is set to 4, the
    // same count.
    TWave extended = pcm(22050, 16, 2, 400);
    std::vector<uint8_t> format(extended.Format(), extended.Format() + extended.FormatSize());
    format[16] = 4;
    format.insert(format.end(), {1, 2, 3, 4});
    extended.SetFormat(format.data(), static_cast<int32_t>(format.size()));
    return {
        {"mono16.wav", image(pcm(44100, 16, 1, 256))},
        {"stereo8.wav", image(pcm(11025, 8, 2, 300))},
        {"odd.wav", image(pcm(8000, 8, 1, 33))},
        {"extended.wav", image(extended)},
    };
}

void kitSeeds(const std::string& root)
{
    // empty.dxg is saved before any item is added, so it holds a kit with no sounds.
    const SeedFolder seeds(root, "kitfile");
    TWaveCollection kit;
    seeds.add("empty.dxg", kitFileBytes(kit));
    // The first item keeps its default name; the three added next are named.
    kit.Add().SetWave(pcm(44100, 16, 1, 64));
    const char* names[] = {"Kick      [ ]", "Snare     [ ]", "ClsHiat   [ ]"};
    for (const char* name : names) {
        TWaveCollectionItem& item = kit.Add();
        item.SetName(name);
        item.SetWave(pcm(44100, 16, 1, 128));
    }
    seeds.add("small.dxg", kitFileBytes(kit));
    // This item stretches the fields: a 300-character name, looping, a large playing count, and a
    // stereo 8-bit wave.
    TWaveCollectionItem& odd = kit.Add();
    odd.SetName(std::string(300, 'L'));
    odd.SetLooped(true);
    odd.SetMaxPlayingCount(300);
    odd.SetWave(pcm(22050, 8, 2, 90));
    // This last item has no wave, and its count of 70000 is above what 16 bits hold.
    kit.Add().SetMaxPlayingCount(70000);
    seeds.add("mixed.dxg", kitFileBytes(kit));
}

void waveSeeds(const std::string& root)
{
    // Both WAV readers start from the same images.
    for (const char* reader : {"wave", "wavestream"}) {
        const SeedFolder seeds(root, reader);
        for (const auto& [name, bytes] : waveImages())
            seeds.add(name, bytes);
    }
}

void renderWavSeeds(const std::string& root)
{
    const SeedFolder seeds(root, "renderwav");
    for (const auto& [name, bytes] : waveImages())
        seeds.add(name, bytes);
    const std::string folder = std::filesystem::temp_directory_path().string();
    // The process id in the name keeps two runs at once from sharing a temporary file.
    const std::string path = joinPath(folder, "drumtide-seed-" + intToStr(static_cast<int64_t>(::getpid())) + ".wav");
    wavaudio::TWave rendered;
    // The frames give two opposite ramps: frame 0 holds -15000 and 15000, and frame 99 holds 14700
    // and -14700.
    for (int frame = 0; frame < 100; ++frame) {
        rendered.SetSample(0, frame, frame * 300 - 15000);
        rendered.SetSample(1, frame, 15000 - frame * 300);
    }
    rendered.SaveToFile(path);
    // The seed is the bytes the render writer produced; the temporary file is removed only after
    // they are read.
    seeds.add("rendered.wav", readFileBytes(path));
    std::remove(path.c_str());
}

std::vector<music::SlotLine> slotRecords()
{
    // Every slot starts as Blank.wav with zeros. Slots 0, 1 and 5 then get a negative pan, a
    // relative path, and a folder that does not exist.
    std::vector<music::SlotLine> records(music::kSlotCount, music::SlotLine{"Blank.wav", 0, 0});
    records[0] = {"Blank.wav", 22050, -500};
    records[1] = {"temp/sample2.wav", 44100, 1200};
    records[5] = {"/no/such/folder/sound.wav", 11025, 0};
    return records;
}

void patternSeeds(const std::string& root)
{
    const SeedFolder seeds(root, "pattern");
    // Each length gives one file, length16.pat, length1.pat and length64.pat.
    for (int length : {16, 1, 64}) {
        music::Pattern pattern;
        pattern.setName("groove");
        pattern.setHeaderText(2, intToStr(length));
        // Every step row gets a label, blank past the length; for example step 6 gets "6:1".
        for (int step = 1; step <= music::Pattern::kStepRows; ++step)
            pattern.setStepLabel(step, step <= length ? intToStr(step) + ":" + intToStr((step - 1) % 4) : "");
        // Kick falls on the odd steps, and slot 2 on steps 3, 7, 11 and so on.
        for (int step = 1; step <= length; ++step) {
            if (step % 2 == 1)
                pattern.setCell(step, 1, music::Cell::fromText("Kick      [ ]"));
            if (step % 4 == 3)
                pattern.setCell(step, 2, music::Cell::slot(2));
        }
        pattern.setTempo(55);
        pattern.setLoops(2);
        seeds.add("length" + intToStr(length) + ".pat", music::patternFileLines(pattern, slotRecords()));
    }
}

void songSeeds(const std::string& root)
{
    const SeedFolder seeds(root, "song");
    seeds.add("song.sng",
              music::songFileLines(music::PlayList::of({"groove", "<Blank>", "fill", "groove"}), slotRecords()));
    // An empty play list with the full slot list.
    seeds.add("empty.sng", music::songFileLines({}, slotRecords()));
    // Older song files keep three lines a slot, with no pan.
    std::vector<std::string> old = {"groove"};
    int n = 1;
    for (const auto& slot : slotRecords()) {
        old.push_back("<*sam" + intToStr(n++));
        old.push_back(slot.file);
        // A slot with no frequency is written as 0.
        old.push_back(intToStr(slot.frequency.value_or(0)));
    }
    seeds.add("three-line.sng", old);
}

void panningSeeds(const std::string& root)
{
    const SeedFolder seeds(root, "panning");
    // Seventeen "0" lines followed by two packed numbers.
    std::vector<std::string> lines(17, "0");
    lines.push_back(intToStr(64 * 65536 + 221 * 256 + 170));
    lines.push_back(intToStr(128 * 65536 + 64 * 256 + 64));
    seeds.add("default.dat", lines);
    for (int i = 1; i <= 16; ++i)
        lines[static_cast<size_t>(i)] = intToStr(i % 2 ? -125 * i : 125 * i);
    seeds.add("panned.dat", lines);
}

void fileNameSeeds(const std::string& root)
{
    const SeedFolder seeds(root, "filename");
    const std::pair<const char*, const char*> names[] = {
        {"plain", "/home/ann/Drumtide/Kick.wav"},
        {"utf8", "/home/ann/M\xc3\xbasica/Beat \xc3\xa9t\xc3\xa9.pat"},
        {"latin1", "/home/ann/Drumtide/Beat \xe9t\xe9.pat"},
        {"beyond", "Kick\xe2\x82\xac \xe3\x83\x89\xf0\x9f\xa5\x81.wav"},
    };
    // Each name is written as its raw bytes, with no line ending and no conversion.
    for (const auto& [file, name] : names)
        seeds.add(file, Bytes(name, name + std::strlen(name)));
}

} // namespace
} // namespace dt

int main(int argc, char** argv)
{
    // The exit code is 2 for wrong usage and 1 when a writer throws. The first failure stops all
    // later folders.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::string root = argv[1];
        dt::kitSeeds(root);
        dt::waveSeeds(root);
        dt::renderWavSeeds(root);
        dt::patternSeeds(root);
        dt::songSeeds(root);
        dt::panningSeeds(root);
        dt::fileNameSeeds(root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
