#pragma once

#include "common/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The render's own PCM WAV image: it reads RIFF WAVE files, reads and writes
// single samples, mixes other images into itself and saves itself with a
// fixed 44-byte header.  Its data live in memory or, file-backed, in a work
// file of which one window of frames is held in memory, so that a song of
// any length renders in bounded memory.  (The sound layer's dt::TWave is a
// different class.)
namespace dt::wavaudio {

class TWave {
public:
    static constexpr int32_t WindowFrames = 500000;
    static constexpr int32_t NoWindow = -1000000;

    TWave();
    // Closes the work file; the file itself stays on disk.
    ~TWave();
    // Copies of an image in memory mode (a work file is not shared).
    TWave(const TWave& other);
    TWave& operator=(const TWave& other);
    // Same format, count and data bytes.
    bool SameContent(const TWave& other) const;

    // The body of a "fmt " chunk, in file order.  Kept as loaded: nothing is
    // recomputed from the others.
    uint16_t FormatTag = 1;
    uint16_t Channels = 2;
    int32_t SampleRate = 44100;
    int32_t AvgBytesPerSec = 176400;
    uint16_t BlockAlign = 4;
    uint16_t BitsPerSample = 16;

    int64_t SampleCount = 0;
    // All sample bytes in memory; the window in file-backed mode.
    std::vector<uint8_t> Data;
    // Path of the work file; set before switching file-backed mode on.
    std::string FileName;
    // First frame held in Data in file-backed mode, NoWindow when none.
    int64_t WindowStart = NoWindow;

    bool UseFile() const { return useFile_; }
    // Switching on writes Data to a new work file FileName (EFCreateError
    // "Cannot create file %s") and empties Data.  Switching off (never done
    // by the program) flushes the window, reads the work file back into
    // Data and closes it.
    void SetUseFile(bool useFile);
    // The open work file in file-backed mode, null otherwise.
    FileStream* FileData() const { return fileData_.get(); }

    // Reads format and data of a RIFF WAVE file chunk by chunk; whatever the
    // file does not supply keeps its value.  A file that is not RIFF WAVE
    // changes nothing.  EFOpenError when it cannot be opened, EReadError
    // "Stream read error" when a chunk announces more bytes than remain.
    void LoadFromFile(const std::string& path);
    // Writes the 44-byte header and the data (the work file in file-backed
    // mode).  The file is replaced atomically, so a failed save leaves an
    // existing file whole: EFCreateError "Cannot create file %s" or
    // EWriteError "Cannot write file %s".
    void SaveToFile(const std::string& path);

    // One sample as a signed 16-bit value; 0 outside the data.  A channel
    // equal to Channels is accepted and reads the next frame's first
    // channel, so a mono sound read as stereo is one frame ahead on the
    // right.
    int32_t GetSample(int channel, int64_t frame);
    // Writes one sample, growing the data with silence as needed.  A bad
    // channel or a negative position is ignored; EWriteError when the data
    // would grow beyond what a WAV file can hold.
    void SetSample(int channel, int64_t frame, int32_t value);

    // Mixes source into this image from `startTime` seconds on, played at
    // `frequency` frames per second, scaled by volume and spread by pan
    // (-1 left .. 1 right), clipping every sum.  EWriteError when the result
    // would be longer than a WAV file can hold.
    void AddWave(TWave* source, int32_t frequency, double volume, double pan, double startTime);

    double Duration() const { return static_cast<double>(SampleCount) / SampleRate; }

    // File-backed mode: read the window starting at WindowStart, or write
    // it back (which also recounts SampleCount from the work file).
    void LoadWindow();
    void FlushWindow();

    // The byte offset of a sample: Round(frame x BlockAlign + channel x
    // BitsPerSample / 8).
    int64_t ByteOffset(int channel, int64_t frame) const;

private:
    bool inWindow(int64_t frame) const;
    void growFile(int64_t offset);
    void writeAt(std::vector<uint8_t>& bytes, int64_t offset, int32_t value);
    uint8_t silence() const { return BitsPerSample == 8 ? 128 : 0; }
    int64_t workFileSize() const;
    void readDataChunk(FileStream& file, int32_t size);

    bool useFile_ = false;
    std::unique_ptr<FileStream> fileData_;
};

} // namespace dt::wavaudio
