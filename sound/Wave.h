#pragma once

#include "common/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dt {

// The fixed first 16 bytes of a wave format block, little-endian on disk.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;

    // Fields that a block shorter than 16 bytes does not reach read as 0.
    static WaveFormat fromBytes(const uint8_t* format, int32_t formatSize);
};

constexpr uint16_t WAVE_FORMAT_PCM = 1;

// An 18-byte PCM format block: tag 1, the given rate, bits and channels,
// block align = channels * (bits / 8), average bytes per second = block
// align * rate, extra size 0.
std::vector<uint8_t> makePCMWaveFormat(uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels);

// A WAV image held in memory: a format block and the sample bytes.
class TWave {
public:
    // Data grows in whole blocks of this many bytes.
    static constexpr int32_t BlockSize = 8096;
    // The largest format block a file may carry: the 18-byte header plus the
    // most extra bytes its 16-bit extra-size field can announce.
    static constexpr int32_t MaxFormatSize = 18 + 65535;

    void Clear();
    // A copy of the other image's format and data; no image clears.
    void Assign(const TWave* source);
    void Assign(const TWave& source) { Assign(&source); }

    // "Cannot open file %s" (EFOpenError) when the file cannot be opened.
    void LoadFromFile(const std::string& path);
    // Replaces the file atomically; "Cannot create file %s" (EFCreateError).
    void SaveToFile(const std::string& path) const;
    // Reads a RIFF WAVE image from the stream's position.  No bytes left
    // gives an empty image; "Wave is invalid" (EWaveStreamError) for a bad
    // header or format chunk, "Stream read error" (EReadError) when the data
    // chunk announces more bytes than there are.  The image is cleared first.
    void LoadFromStream(Stream& stream);
    // Writes the RIFF WAVE image at the stream's position; an image without
    // format or data writes nothing.
    void SaveToStream(Stream& stream) const;

    const uint8_t* Format() const { return format_.data(); }
    uint8_t* Format() { return format_.data(); }
    int32_t FormatSize() const { return static_cast<int32_t>(format_.size()); }
    // New bytes are zero.
    void SetFormatSize(int32_t size);
    void SetFormat(const void* format, int32_t size);
    WaveFormat FormatInfo() const { return WaveFormat::fromBytes(Format(), FormatSize()); }

    const uint8_t* Data() const { return data_.data(); }
    uint8_t* Data() { return data_.data(); }
    int32_t Size() const { return size_; }
    // New bytes are zero; the capacity becomes the size rounded up to whole
    // blocks of BlockSize bytes.
    void SetSize(int32_t size);
    int64_t Capacity() const { return static_cast<int64_t>(data_.size()); }

    // An 18-byte PCM format block (see makePCMWaveFormat) and the given data.
    void SetPCM(uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels, std::vector<uint8_t> data);

    // Same format block and same sample bytes.
    friend bool operator==(const TWave& a, const TWave& b);

private:
    std::vector<uint8_t> format_;
    // Holds the capacity; the first size_ bytes are the sound.
    std::vector<uint8_t> data_;
    int32_t size_ = 0;
};

// A byte stream over the data part of a wave.  Read, Write and Seek work on
// positions within the data, limited to DataSize() when it is known.
class TCustomWaveStream : public Stream {
public:
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, Origin origin) override;
    // The data size follows from what is written, so this does nothing.
    void SetSize(int64_t size) override;
    int64_t Size() override;

    // -1: no limit.
    virtual int64_t FilledSize() const { return -1; }
    virtual uint8_t* Format() = 0;
    const uint8_t* Format() const { return const_cast<TCustomWaveStream*>(this)->Format(); }
    virtual int32_t FormatSize() const = 0;
    // -1: no fixed size.
    virtual int64_t DataSize() const { return -1; }
    // Reads or writes data bytes at a data-relative position; returns the
    // count moved.
    virtual int64_t ReadWaveData(int64_t position, void* buffer, int64_t count) = 0;
    virtual void SetFormatSize(int32_t size) = 0;
    virtual int64_t WriteWaveData(int64_t position, const void* buffer, int64_t count) = 0;

    void SetFormat(const void* format, int32_t size);
    WaveFormat FormatInfo() const { return WaveFormat::fromBytes(Format(), FormatSize()); }

protected:
    TCustomWaveStream() = default;

    int64_t position_ = 0;
};

// A wave stream that owns its format block.
class TCustomWaveStream2 : public TCustomWaveStream {
public:
    using TCustomWaveStream::Format;
    uint8_t* Format() override { return format_.data(); }
    int32_t FormatSize() const override { return static_cast<int32_t>(format_.size()); }
    void SetFormatSize(int32_t size) override;

private:
    std::vector<uint8_t> format_;
};

// Reads or writes a RIFF WAVE image in another stream, starting at that
// stream's position when this object is made.
class TWaveStream : public TCustomWaveStream2 {
public:
    explicit TWaveStream(Stream& stream);
    // Completes an image opened for writing; errors are lost here, so
    // writers that care call Close() first.
    ~TWaveStream() override;
    TWaveStream(const TWaveStream&) = delete;
    TWaveStream& operator=(const TWaveStream&) = delete;

    // Reading parses the header and chunks ("Wave is invalid"; no bytes at
    // all open as an empty wave).  Writing needs a format block ("Format is
    // invalid") and writes the header, the "fmt " chunk and an empty "data"
    // chunk.  Opening twice: "Stream has already been opened".
    void Open(bool write);
    // Writing: fills in the RIFF and data sizes and appends the final zero
    // byte.  Either way the stream is no longer open afterwards.
    void Close();

    bool Opened() const { return opened_; }
    bool Writing() const { return opened_ && writing_; }
    // Absolute position of the first data byte in the underlying stream.
    int64_t DataStart() const { return dataStart_; }

    // Reading: the "data" chunk's length; otherwise -1.
    int64_t DataSize() const override;
    int64_t Size() override;
    // "Stream not opend" before Open.
    int64_t ReadWaveData(int64_t position, void* buffer, int64_t count) override;
    int64_t WriteWaveData(int64_t position, const void* buffer, int64_t count) override;

protected:
    explicit TWaveStream(std::unique_ptr<Stream> owned);

private:
    void openForReading();
    void openForWriting();

    std::unique_ptr<Stream> owned_;
    Stream& stream_;
    int64_t start_;
    bool opened_ = false;
    bool writing_ = false;
    int64_t dataStart_ = 0;
    int64_t dataHeader_ = 0;
    // Reading: the announced length; writing: the bytes written so far.
    int64_t dataSize_ = 0;
};

// A wave stream over a file it opens and owns: "Cannot open file %s" or,
// when creating, "Cannot create file %s".
class TWaveFileStream : public TWaveStream {
public:
    TWaveFileStream(const std::string& path, FileStream::Mode mode);
};

} // namespace dt
