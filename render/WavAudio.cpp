/*
 * Reads, builds and writes PCM WAV images held either in memory or in a work file; all multi-byte
 * fields are little-endian. In file mode, Data is a window of WindowFrames frames from
 * WindowStart: LoadWindow fills it and FlushWindow writes it back. GetSample reads from the window
 * when the frame lies in it and from the file otherwise. SetSample moves the window as needed and
 * grows the file with silence. AddWave mixes a resampled, panned source in and flushes afterwards.
 * SaveToFile flushes, then writes a 44-byte header and the data to a replacement of the target.
 */
#include "render/WavAudio.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "render/MixMath.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace dt::wavaudio {

namespace {

// Twelve bytes of RIFF and WAVE, eight of fmt chunk header, the 16-byte format, and eight of data
// chunk header.
constexpr int HeaderBytes = 44;
constexpr int FormatBytes = 16;
// Silence that fills a gap is written in pieces of this many bytes.
constexpr int GapPiece = 100;

// Little-endian: byte 0 is the lowest.
uint32_t getU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t getU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void putU32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void putU16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

bool isTag(const uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// The 16-byte fmt layout: tag, channels, rate, byte rate, block alignment, bits, at offsets 0, 2,
// 4, 8, 12 and 14.
void formatToBytes(const TWave& wave, uint8_t* block)
{
    putU16(block, wave.FormatTag);
    putU16(block + 2, wave.Channels);
    putU32(block + 4, static_cast<uint32_t>(wave.SampleRate));
    putU32(block + 8, static_cast<uint32_t>(wave.AvgBytesPerSec));
    putU16(block + 12, wave.BlockAlign);
    putU16(block + 14, wave.BitsPerSample);
}

void formatFromBytes(TWave& wave, const uint8_t* block)
{
    wave.FormatTag = getU16(block);
    wave.Channels = getU16(block + 2);
    wave.SampleRate = static_cast<int32_t>(getU32(block + 4));
    wave.AvgBytesPerSec = static_cast<int32_t>(getU32(block + 8));
    wave.BlockAlign = getU16(block + 12);
    wave.BitsPerSample = getU16(block + 14);
}

// The division rounds half to even. At block alignment 4, 10 bytes give 2.5 frames, counted as 2,
// and 14 bytes give 3.5, counted as 4.
int64_t countFrames(int64_t bytes, uint16_t blockAlign)
{
    // A block alignment of 0 describes no frames at all.
    if (blockAlign == 0)
        return 0;
    return roundHalfEven(static_cast<double>(bytes) / blockAlign);
}

// Bytes are copied between files in pieces this large.
constexpr int64_t CopyPiece = 1 << 20;

// The buffer is at most 1 MiB and no larger than `count`, so a count of 0 neither allocates nor
// loops.
void copyBytes(FileStream& from, FileStream& to, int64_t count)
{
    std::vector<uint8_t> piece(static_cast<size_t>(std::min(count, CopyPiece)));
    while (count > 0) {
        const int64_t now = std::min<int64_t>(count, static_cast<int64_t>(piece.size()));
        from.ReadBuffer(piece.data(), now);
        to.WriteBuffer(piece.data(), now);
        count -= now;
    }
}

[[noreturn]] void tooLong()
{
    throw EWriteError("The rendered sound is too long for one WAV file (4 GB at most)");
}

} // namespace

TWave::TWave() = default;

TWave::~TWave() = default;

TWave::TWave(const TWave& other)
{
    *this = other;
}

// Self-assignment returns at once. If either side is file-backed, this throws before any field
// changes.
TWave& TWave::operator=(const TWave& other)
{
    if (this == &other)
        return *this;
    if (other.useFile_ || useFile_)
        throw std::logic_error("file-backed WAV images are not copied");
    FormatTag = other.FormatTag;
    Channels = other.Channels;
    SampleRate = other.SampleRate;
    AvgBytesPerSec = other.AvgBytesPerSec;
    BlockAlign = other.BlockAlign;
    BitsPerSample = other.BitsPerSample;
    SampleCount = other.SampleCount;
    Data = other.Data;
    FileName = other.FileName;
    WindowStart = other.WindowStart;
    return *this;
}

// Format fields, SampleCount and Data are compared; FileName and the window start are not. For a
// file-backed image, Data holds only the window.
bool TWave::SameContent(const TWave& other) const
{
    return FormatTag == other.FormatTag && Channels == other.Channels && SampleRate == other.SampleRate
        && AvgBytesPerSec == other.AvgBytesPerSec && BlockAlign == other.BlockAlign
        && BitsPerSample == other.BitsPerSample && SampleCount == other.SampleCount && Data == other.Data;
}

// To file mode: the current bytes are written to a newly created FileName and Data is emptied.
// Back to memory: the window is flushed, the whole work file is read into Data and the stream is
// dropped. The file itself is left on disk.
void TWave::SetUseFile(bool useFile)
{
    if (useFile == useFile_)
        return;
    if (useFile) {
        auto file = std::make_unique<FileStream>(FileName, FileStream::Mode::Create);
        file->WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
        fileData_ = std::move(file);
        Data.clear();
        WindowStart = NoWindow;
        useFile_ = true;
        return;
    }
    FlushWindow();
    const int64_t size = workFileSize();
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    fileData_->SetPosition(0);
    fileData_->ReadBuffer(bytes.data(), size);
    Data = std::move(bytes);
    fileData_.reset();
    useFile_ = false;
}

int64_t TWave::workFileSize() const
{
    return fileData_ ? fileData_->Size() : 0;
}

// Without RIFF and WAVE tags this returns and leaves the image as it was. The walk counts chunk
// bytes against the RIFF size. It starts at 4 for the "WAVE" tag inside that size, and each chunk
// adds 8 plus its size: a 16-byte fmt chunk adds 24.
void TWave::LoadFromFile(const std::string& path)
{
    FileStream file(path, FileStream::Mode::OpenRead);
    uint8_t bytes[8];
    if (file.Read(bytes, 4) != 4 || !isTag(bytes, "RIFF"))
        return;
    if (file.Read(bytes, 4) != 4)
        return;
    const auto riffSize = static_cast<int32_t>(getU32(bytes));
    if (file.Read(bytes, 4) != 4 || !isTag(bytes, "WAVE"))
        return;

    int64_t counter = 4;
    while (counter < riffSize) {
        uint8_t header[8];
        if (file.Read(header, 8) != 8)
            break;
        const auto size = static_cast<int32_t>(getU32(header + 4));
        // A negative size would move the walk backwards, possibly for ever.
        if (size < 0)
            break;
        counter += 8 + static_cast<int64_t>(size);
        if (isTag(header, "fmt ")) {
            uint8_t block[FormatBytes];
            formatToBytes(*this, block);
            // The block is prefilled with the current format. A fmt chunk shorter than 16 bytes
            // then keeps the fields it does not reach, and the bytes of a longer one are skipped.
            const int32_t take = std::min(size, FormatBytes);
            file.ReadBuffer(block, take);
            formatFromBytes(*this, block);
            file.Seek(size - take, Stream::Origin::Current);
        } else if (isTag(header, "data")) {
            readDataChunk(file, size);
            // Frames are counted with the block alignment known when the data chunk is met, so a
            // fmt chunk after it does not change the count.
            SampleCount = countFrames(size, BlockAlign);
        } else {
            file.Seek(size, Stream::Origin::Current);
        }
    }
    if (BlockAlign == 0)
        SampleCount = 0;
}

// In memory mode an incomplete chunk throws with Data already empty. In file mode the work file is
// recreated empty first, so an incomplete chunk leaves it empty.
void TWave::readDataChunk(FileStream& file, int32_t size)
{
    // The announced size is trusted only as far as the bytes are there.
    const bool complete = size <= file.Remaining();
    if (!useFile_) {
        Data.clear();
        if (!complete)
            throw EReadError("Stream read error");
        Data.resize(static_cast<size_t>(size));
        file.ReadBuffer(Data.data(), size);
        return;
    }
    Data.clear();
    WindowStart = NoWindow;
    fileData_.reset();
    fileData_ = std::make_unique<FileStream>(FileName, FileStream::Mode::Create);
    if (!complete)
        throw EReadError("Stream read error");
    copyBytes(file, *fileData_, size);
}

// Data over MaxDataBytes throws before the target is touched. The RIFF size is the data size plus
// 36, which is the 44-byte header less its first 8 bytes.
void TWave::SaveToFile(const std::string& path)
{
    if (useFile_)
        FlushWindow();
    const int64_t dataSize = useFile_ ? workFileSize() : static_cast<int64_t>(Data.size());
    if (dataSize > MaxDataBytes)
        tooLong();

    uint8_t header[HeaderBytes];
    // The chunk names are four bytes with no terminating zero.
    std::memcpy(header, "RIFF", 4); // NOLINT(bugprone-not-null-terminated-result)
    putU32(header + 4, static_cast<uint32_t>(dataSize + 36));
    std::memcpy(header + 8, "WAVEfmt ", 8); // NOLINT(bugprone-not-null-terminated-result)
    putU32(header + 16, FormatBytes);
    formatToBytes(*this, header + 20);
    std::memcpy(header + 36, "data", 4); // NOLINT(bugprone-not-null-terminated-result)
    putU32(header + 40, static_cast<uint32_t>(dataSize));

    const int fd = createReplacement(path);
    // A failed write sets `written` to false and stops further writes; commitReplacement then
    // receives that outcome.
    bool written = writeAllBytes(fd, header, HeaderBytes);
    try {
        if (written && useFile_) {
            fileData_->SetPosition(0);
            std::vector<uint8_t> piece(static_cast<size_t>(std::min(dataSize, CopyPiece)));
            for (int64_t left = dataSize; written && left > 0;) {
                const int64_t now = std::min<int64_t>(left, static_cast<int64_t>(piece.size()));
                fileData_->ReadBuffer(piece.data(), now);
                written = writeAllBytes(fd, piece.data(), static_cast<size_t>(now));
                left -= now;
            }
        } else if (written) {
            written = writeAllBytes(fd, Data.data(), Data.size());
        }
    } catch (...) {
        // The work file could not be read back: nothing replaces the target.
        abandonReplacement(path, fd);
        throw;
    }
    commitReplacement(path, fd, written);
}

// The offset is frame * BlockAlign plus channel * BitsPerSample / 8. For 16-bit stereo, frame 10
// channel 1 gives 40 + 2 = 42.
int64_t TWave::ByteOffset(int channel, int64_t frame) const
{
    const auto frameBytes = static_cast<double>(frame * BlockAlign);
    return roundHalfEven(frameBytes + channel * BitsPerSample * 0.125);
}

bool TWave::inWindow(int64_t frame) const
{
    return WindowStart != NoWindow && frame >= WindowStart && frame < WindowStart + WindowFrames;
}

// Out-of-range frames and bytes not there read as 0. 8-bit samples are unsigned and scaled by 255:
// byte 255 gives 32385 and byte 0 gives -32640. 16-bit samples are signed.
int32_t TWave::GetSample(int channel, int64_t frame)
{
    if (channel < 0 || channel > Channels)
        return 0;
    if (frame < 0 || frame >= SampleCount)
        return 0;
    int64_t offset = ByteOffset(channel, frame);
    uint8_t bytes[2] = {0, 0};
    const int width = BitsPerSample == 8 ? 1 : 2;
    int64_t got;
    if (useFile_ && fileData_ && inWindow(frame)) {
        offset -= WindowStart * BlockAlign;
        const auto size = static_cast<int64_t>(Data.size());
        got = offset >= 0 && offset < size ? std::min<int64_t>(width, size - offset) : 0;
        if (got > 0)
            std::memcpy(bytes, Data.data() + offset, static_cast<size_t>(got));
    } else if (useFile_ && fileData_) {
        fileData_->SetPosition(offset);
        got = fileData_->Read(bytes, width);
    } else {
        const auto size = static_cast<int64_t>(Data.size());
        got = offset < size ? std::min<int64_t>(width, size - offset) : 0;
        if (got > 0)
            std::memcpy(bytes, Data.data() + offset, static_cast<size_t>(got));
    }
    if (got <= 0)
        return 0;
    if (width == 1)
        return (static_cast<int32_t>(bytes[0]) - 128) * 255;
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

// Missing bytes are filled with silence(). 8-bit values are divided by 255, rounded half to even
// and raised by 128: 32385 becomes 255. 16-bit values keep their low 16 bits.
void TWave::writeAt(std::vector<uint8_t>& bytes, int64_t offset, int32_t value)
{
    const int width = BitsPerSample == 8 ? 1 : 2;
    const auto end = static_cast<size_t>(offset + width);
    if (bytes.size() < end)
        bytes.resize(end, silence());
    if (width == 1) {
        const int64_t byte = roundHalfEven(value * (1.0 / 255)) + 128;
        bytes[static_cast<size_t>(offset)] = static_cast<uint8_t>(byte & 0xFF);
        return;
    }
    const auto sample = static_cast<uint16_t>(value & 0xFFFF);
    bytes[static_cast<size_t>(offset)] = static_cast<uint8_t>(sample & 0xFF);
    bytes[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(sample >> 8);
}

// Pads the file with silence from its end to `offset` in pieces of at most 100 bytes. From 0 to
// 250 it writes 100, 100 and 50.
void TWave::growFile(int64_t offset)
{
    int64_t end = workFileSize();
    if (end >= offset)
        return;
    uint8_t gap[GapPiece];
    std::memset(gap, silence(), sizeof gap);
    fileData_->SetPosition(end);
    while (end < offset) {
        const int64_t now = std::min<int64_t>(GapPiece, offset - end);
        fileData_->WriteBuffer(gap, now);
        end += now;
    }
}

// Negative frames and offsets are ignored, and offsets past MaxDataBytes throw. SampleCount grows
// only when the write reaches past the bytes held.
void TWave::SetSample(int channel, int64_t frame, int32_t value)
{
    if (channel < 0 || channel > Channels || frame < 0)
        return;
    const int64_t offset = ByteOffset(channel, frame);
    if (offset < 0)
        return;
    if (offset > MaxDataBytes)
        tooLong();
    const int width = BitsPerSample == 8 ? 1 : 2;

    if (!useFile_ || !fileData_) {
        if (offset + width > static_cast<int64_t>(Data.size()))
            SampleCount = std::max(SampleCount, frame + 1);
        writeAt(Data, offset, value);
        return;
    }
    // Leaving the window flushes it, grows the file when the offset is past its end, and starts
    // the new window at the written frame.
    if (!inWindow(frame)) {
        FlushWindow();
        if (offset > workFileSize()) {
            growFile(offset);
            SampleCount = std::max(SampleCount, frame + 1);
        }
        WindowStart = frame;
        LoadWindow();
    }
    const int64_t relative = offset - WindowStart * BlockAlign;
    if (relative + width > static_cast<int64_t>(Data.size()))
        SampleCount = std::max(SampleCount, frame + 1);
    writeAt(Data, relative, value);
}

// Reads up to WindowFrames frames from the file. Near the end Data is shorter, and past the end it
// stays empty.
void TWave::LoadWindow()
{
    Data.clear();
    if (!fileData_)
        return;
    const int64_t offset = roundHalfEven(static_cast<double>(BlockAlign) * static_cast<double>(WindowStart));
    const int64_t count = std::min<int64_t>(workFileSize() - offset, static_cast<int64_t>(BlockAlign) * WindowFrames);
    if (count <= 0 || offset < 0)
        return;
    Data.resize(static_cast<size_t>(count));
    fileData_->SetPosition(offset);
    fileData_->ReadBuffer(Data.data(), count);
}

// Writes back at most WindowFrames frames. SampleCount is then recomputed from the file size, even
// when no window was loaded.
void TWave::FlushWindow()
{
    if (!fileData_)
        return;
    if (WindowStart != NoWindow) {
        const int64_t offset = roundHalfEven(static_cast<double>(BlockAlign) * static_cast<double>(WindowStart));
        const int64_t count =
            std::min<int64_t>(static_cast<int64_t>(Data.size()), static_cast<int64_t>(BlockAlign) * WindowFrames);
        if (count > 0 && offset >= 0) {
            fileData_->SetPosition(offset);
            fileData_->WriteBuffer(Data.data(), count);
        }
        Data.clear();
        WindowStart = NoWindow;
    }
    SampleCount = countFrames(workFileSize(), BlockAlign);
}

// The whole mixed length is checked against MaxDataBytes before any sample is written. Each output
// frame blends two source frames with interpolate's weights, adds the frame already there and
// clips the sum. A null source or a zero length only flushes the window.
void TWave::AddWave(TWave* source, int32_t frequency, double volume, double pan, double startTime)
{
    const int64_t start = startFrame(AvgBytesPerSec, BlockAlign, startTime);
    const PanGains gains = panGains(pan);
    if (source) {
        const int64_t count = source->SampleCount;
        const int64_t length = mixLength(SampleRate, count, source->SampleRate, frequency);
        if (length > 0) {
            const int64_t maxFrames = BlockAlign ? MaxDataBytes / BlockAlign : 0;
            if (start > maxFrames || length > maxFrames - start)
                tooLong();
            const double ratio = static_cast<double>(length) / static_cast<double>(count);
            for (int64_t k = 0; k < length; ++k) {
                const Interpolation at = interpolate(k, ratio, count);
                for (int c = 0; c < Channels; ++c) {
                    const int32_t a = source->GetSample(c, at.i0);
                    const int32_t b = source->GetSample(c, at.i1);
                    const int32_t d = GetSample(c, start + k);
                    const int32_t v = contribution(a, b, at.w0, at.w1, volume, gainOf(gains, c)) + d;
                    SetSample(c, start + k, clipSample(v));
                }
            }
        }
    }
    if (useFile_ && fileData_)
        FlushWindow();
}

} // namespace dt::wavaudio
