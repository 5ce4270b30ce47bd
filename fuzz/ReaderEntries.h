#pragma once

// The entry functions through which the fuzz targets and the regression
// test feed outside bytes to every reader of the program.  Each entry drives
// the reader the way the program does and accepts the failures the program
// reports to the person (dt::Exception); anything else escapes, and so does
// a crash, a hang or a runaway allocation.

#include "ScriptedDialogs.h"
#include "TempFolder.h"
#include "WorkingFolder.h"

#include "app/Program.h"
#include "common/Errors.h"
#include "common/Files.h"
#include "common/Stream.h"
#include "common/Window.h"
#include "kits/KitFile.h"
#include "music/PatternFormat.h"
#include "music/SongFormat.h"
#include "music/Timeline.h"
#include "render/WavAudio.h"
#include "sequencer/Sequencer.h"
#include "sound/AudioStream.h"
#include "sound/DXSound.h"
#include "sound/Wave.h"
#include "sound/WaveCollection.h"
#include "sound/mixer/MixerClock.h"
#include "sound/mixer/SoundPlatform.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace dt::fuzz {

using Bytes = std::vector<uint8_t>;

// A fuzzing process needs what a test program has: a Qt application
// object, no display and the dummy sound driver.
inline void startQt(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    if (!QCoreApplication::instance())
        new QCoreApplication(*argc, *argv);
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        std::abort();
}

// A sound device open on an offline mixer whose clock moves only with the
// frames pulled, so that every run of an input mixes the same way.
struct SoundRig {
    ManualClock clock;
    std::shared_ptr<SoundMixer> mixer = SoundPlatform::useOffline(clock.function());
    Forms forms;
    TForm owner{forms, "Owner", 100, 100, false};
    TDXSound device{&owner};
    test::TempFolder files;
    std::vector<int16_t> out;

    SoundRig() { device.Initialize(); }

    void pull(size_t frames)
    {
        out.resize(2 * frames);
        mixer->render(out.data(), frames);
        clock.advance(std::chrono::nanoseconds(static_cast<int64_t>(frames) * 1000000000 / SoundMixer::kOutputRate));
    }
};

inline SoundRig& soundRig()
{
    static SoundRig rig;
    return rig;
}

// The program started headless in a working folder of its own (the current
// folder while it lives), sound offline, every window created.
struct ProgramRig {
    ManualClock clock;
    std::shared_ptr<SoundMixer> mixer = SoundPlatform::useOffline(clock.function());
    test::WorkingFolder folder;
    test::ScriptedDialogs dialogs;
    Program program{dialogs, 1024, 768};

    ProgramRig()
    {
        program.CreateForms();
        if (!dialogs.errors.empty()) {
            std::fprintf(stderr, "the program did not start: %s\n", dialogs.lastError().c_str());
            std::abort();
        }
    }

    TSequence& sequence() { return *program.forms.Sequence; }

    // What the person was shown is of no interest here and must not pile up.
    void forget()
    {
        dialogs.messages.clear();
        dialogs.errors.clear();
        dialogs.openAnswers.clear();
    }
};

inline ProgramRig& programRig()
{
    static ProgramRig rig;
    return rig;
}

// A .dxg kit loaded into a sound list on an open device, as the main window
// loads one, then a hit of each of its first sounds mixed.
inline void readKitFile(const uint8_t* data, size_t size)
{
    SoundRig& rig = soundRig();
    TDXWaveList list;
    list.SetDXSound(&rig.device);
    try {
        MemoryStream stream(Bytes(data, data + size));
        loadKitStream(stream, list.Items());
        for (int i = 0; i < std::min(list.Items().Count(), 8); ++i)
            list.Items().Items(i).Play(false);
    } catch (const Exception&) {
    }
    rig.pull(512);
}

// A WAV image read into the sound layer's TWave.  What it read must come
// back unchanged through its own writer.
inline void readWaveImage(const uint8_t* data, size_t size)
{
    TWave wave;
    try {
        MemoryStream stream(Bytes(data, data + size));
        wave.LoadFromStream(stream);
    } catch (const Exception&) {
        return;
    }
    if (wave.FormatSize() == 0 || wave.Size() == 0)
        return;
    MemoryStream saved;
    wave.SaveToStream(saved);
    saved.SetPosition(0);
    TWave again;
    again.LoadFromStream(saved);
    if (!(again == wave)) {
        std::fprintf(stderr, "a WAV image read back differs from what was written\n");
        std::abort();
    }
}

// A WAV image opened as a TWaveStream and read in pieces, then the same
// bytes as a file played by the streaming player, refilled by hand.
inline void readWaveStream(const uint8_t* data, size_t size)
{
    try {
        MemoryStream memory(Bytes(data, data + size));
        TWaveStream wave(memory);
        wave.Open(false);
        uint8_t piece[777];
        while (wave.Read(piece, sizeof piece) > 0) {
        }
        wave.Seek(-static_cast<int64_t>(sizeof piece) / 2, Stream::Origin::End);
        wave.Read(piece, sizeof piece);
        wave.SetPosition(wave.Size() / 3);
        wave.Read(piece, 3);
    } catch (const Exception&) {
    }

    SoundRig& rig = soundRig();
    const std::string path = rig.files.file("stream.wav");
    writeFile(path, data, size);
    TAudioFileStream player(rig.device);
    player.AutoUpdate = false;
    player.BufferLength = 100;
    try {
        player.SetFileName(path);
        player.SetLooped(size % 2 == 1);
        player.Play();
        for (int i = 0; i < 4 && player.Playing(); ++i) {
            rig.pull(2048);
            player.Update();
        }
        player.SetPosition(player.Size() / 2);
        player.Update();
    } catch (const Exception&) {
    }
}

// A WAV file read by the render side, in memory and into a work file, then
// samples read and the sound mixed as a rendered song mixes its sounds.
inline void readRenderWav(const uint8_t* data, size_t size)
{
    test::TempFolder folder;
    const std::string path = folder.file("in.wav");
    writeFile(path, data, size);
    try {
        wavaudio::TWave source;
        source.LoadFromFile(path);
        const int channels = std::min<int>(source.Channels, 4);
        const int64_t frames = std::min<int64_t>(source.SampleCount, 64);
        for (int64_t frame = 0; frame < frames; ++frame)
            for (int channel = 0; channel <= channels; ++channel)
                source.GetSample(channel, frame);
        if (source.SampleCount <= 4096) {
            wavaudio::TWave song;
            song.AddWave(&source, 44100, 0.8, -0.25, 0.001);
        }
    } catch (const Exception&) {
    }
    try {
        wavaudio::TWave backed;
        backed.FileName = folder.file("work.tmp");
        backed.SetUseFile(true);
        backed.LoadFromFile(path);
        backed.GetSample(0, 0);
        backed.GetSample(1, backed.SampleCount - 1);
    } catch (const Exception&) {
    }
}

// The failure an action reports to the person, or "" when it runs.
template <class Action> std::string reported(Action&& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return {};
}

// What the music model writes of a file it read is a file it reads back
// the same.
template <class File, class Read, class Write> void checkWrittenReadsBack(const File& read, Read readLines, Write write)
{
    const std::vector<std::string> written = write(read);
    File again;
    readLines(written, again);
    if (write(again) != written)
        std::abort();
}

// A pattern file opened from the pattern library, then read again as the
// one entry of a play list whose play sequence is built; and the same bytes
// read by the music model, which must fail as the play list's building does.
inline void readPatternFile(const uint8_t* data, size_t size)
{
    ProgramRig& rig = programRig();
    TSequence& sequence = rig.sequence();
    writeFile(rig.folder.file("fuzz.pat"), data, size);
    try {
        sequence.LoadPattern("fuzz");
    } catch (const Exception&) {
    }
    sequence.SongList.assignItems({"fuzz"});
    const std::string built = reported([&] { sequence.BuildPlaySequence(0); });
    rig.forget();

    const std::vector<std::string> lines = splitLines(std::string(data, data + size));
    const std::string timed = reported([&] {
        music::songTimeline(music::PlayList::of({"fuzz"}), 0,
                            [&](const std::string&) { return music::readPatternToPlay(lines); }, music::Kit{}, {});
    });
    if (timed != built)
        std::abort();
    music::PatternFile read;
    if (reported([&] { music::readPatternFile(lines, read); }).empty())
        checkWrittenReadsBack(read, music::readPatternFile, [](const music::PatternFile& file) {
            return music::patternFileLines(file.pattern, file.sampleSlots);
        });
}

// A song file chosen in the "Open Song" dialog.
inline void readSongFile(const uint8_t* data, size_t size)
{
    ProgramRig& rig = programRig();
    const std::string path = rig.folder.file("fuzz.sng");
    writeFile(path, data, size);
    rig.dialogs.openAnswers.push_back(path);
    const std::string opened = reported([&] { rig.sequence().BitBtn8Click(); });
    const std::vector<std::string> items = rig.sequence().SongList.items();
    rig.forget();

    // The music model reads the names the program lists, and a song the
    // program opens it reads too (the program also opens the slots' files).
    music::SongFile read;
    const std::string failure =
        reported([&] { music::readSongFile(splitLines(std::string(data, data + size)), read); });
    if (read.playList.names() != items || (opened.empty() && !failure.empty()))
        std::abort();
    if (failure.empty())
        checkWrittenReadsBack(read, music::readSongFile, [](const music::SongFile& file) {
            return music::songFileLines(file.playList, file.sampleSlots);
        });
}

// Panning.dat read by the main window's start-up, which runs before any
// other window exists.
inline void readPanningFile(const uint8_t* data, size_t size)
{
    ProgramRig& rig = programRig();
    writeFile(rig.folder.file("Panning.dat"), data, size);
    Forms forms;
    forms.dialogs = &rig.dialogs;
    TSequence sequence(forms);
    forms.Sequence = &sequence;
    try {
        sequence.FormCreate();
    } catch (const Exception&) {
    }
    rig.forget();
}

// A path as the file system, a dialog or a command line gives it: what the
// program makes of it spells the same name for the file system again, and a
// refusal's message shows on the desktop.
inline void readFileName(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.find('\0') != std::string::npos)
        return; // no path holds one
    try {
        const std::string text = fromFsPath(bytes);
        if (fromFsPath(toFsPath(text)) != text)
            std::abort();
    } catch (const Exception& refused) {
        displayedUtf8(refused.what());
    }
}

struct Reader {
    const char* name;
    void (*read)(const uint8_t* data, size_t size);
};

// The fuzz targets are fuzz_<name>; kept inputs live in fuzz/regressions/<name>/.
inline const std::vector<Reader>& readers()
{
    static const std::vector<Reader> all = {
        {"kitfile", readKitFile},     {"wave", readWaveImage},      {"wavestream", readWaveStream},
        {"renderwav", readRenderWav}, {"pattern", readPatternFile}, {"song", readSongFile},
        {"panning", readPanningFile}, {"filename", readFileName},
    };
    return all;
}

inline const Reader* findReader(const std::string& name)
{
    for (const Reader& reader : readers())
        if (name == reader.name)
            return &reader;
    return nullptr;
}

} // namespace dt::fuzz
