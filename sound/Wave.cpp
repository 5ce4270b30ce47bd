/*
 * Keeps a WAV image in memory (TWave) and reads or writes RIFF WAVE framing over another stream
 * (TWaveStream). Loading builds a TWaveStream over the source, and Open(false) walks the chunks to
 * record the format block and the data chunk's offset and length. The data bytes are then read
 * through TCustomWaveStream::Read, which clamps each request to DataSize() and hands it to
 * ReadWaveData. Saving sets the format before Open(true), which writes the header with an empty
 * data chunk. Data written through WriteWaveData grows dataSize_, and Close patches both size
 * fields, so the order is SetFormat, Open, write, Close.
 */
#include "sound/Wave.h"

#include "common/Errors.h"
#include "common/Files.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace dt {

namespace {

uint16_t getU16(const uint8_t* p)
{
    // Little-endian: the first byte is the low one, so bytes 01 00 give 1.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t getU32(const uint8_t* p)
{
    // Bytes 44 AC 00 00 give 0x0000AC44, which is 44100.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

void putU16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void putU32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void writeU32(Stream& stream, uint32_t value)
{
    uint8_t bytes[4];
    putU32(bytes, value);
    stream.WriteBuffer(bytes, 4);
}

bool isTag(const uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// The RIFF size counts, besides the format block and the data, "WAVE", the
// two chunk headers and the final zero byte.
constexpr int64_t RiffSizeOverhead = 21;

} // namespace

WaveFormat WaveFormat::fromBytes(const uint8_t* format, int32_t formatSize)
{
    // A zeroed 16-byte copy lets a short block read its missing fields as 0, and bytes past 16,
    // such as the extra-size field, are ignored.
    uint8_t bytes[16] = {};
    if (format && formatSize > 0)
        std::memcpy(bytes, format, static_cast<size_t>(std::min(formatSize, 16)));
    WaveFormat result;
    result.formatTag = getU16(bytes);
    result.channels = getU16(bytes + 2);
    result.samplesPerSec = getU32(bytes + 4);
    result.avgBytesPerSec = getU32(bytes + 8);
    result.blockAlign = getU16(bytes + 12);
    result.bitsPerSample = getU16(bytes + 14);
    return result;
}

std::vector<uint8_t> makePCMWaveFormat(uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels)
{
    // Stereo 16-bit at 44100 gives blockAlign 2 * 2 = 4 and 4 * 44100 = 176400 average bytes per
    // second.
    const auto blockAlign = static_cast<uint16_t>(channels * (bitsPerSample / 8));
    // Bytes 16 and 17, the extra-size field, stay 0.
    std::vector<uint8_t> format(18, 0);
    putU16(format.data(), WAVE_FORMAT_PCM);
    putU16(format.data() + 2, channels);
    putU32(format.data() + 4, samplesPerSec);
    putU32(format.data() + 8, blockAlign * samplesPerSec);
    putU16(format.data() + 12, blockAlign);
    putU16(format.data() + 14, bitsPerSample);
    return format;
}

void TWave::Clear()
{
    format_.clear();
    // shrink_to_fit releases the memory as well as emptying the vectors.
    format_.shrink_to_fit();
    data_.clear();
    data_.shrink_to_fit();
    size_ = 0;
}

void TWave::Assign(const TWave* source)
{
    if (source == this)
        return;
    if (!source) {
        Clear();
        return;
    }
    format_ = source->format_;
    data_ = source->data_;
    size_ = source->size_;
}

void TWave::SetFormatSize(int32_t size)
{
    format_.resize(static_cast<size_t>(std::max(size, 0)));
}

void TWave::SetFormat(const void* format, int32_t size)
{
    SetFormatSize(size);
    if (size > 0)
        std::memcpy(format_.data(), format, static_cast<size_t>(size));
}

void TWave::SetSize(int32_t size)
{
    size = std::max(size, 0);
    // Rounds up to whole blocks: size 10000 gives (10000 + 8095) / 8096 * 8096 = 16192, and size 0
    // gives capacity 0.
    const int64_t capacity = (static_cast<int64_t>(size) + BlockSize - 1) / BlockSize * BlockSize;
    if (capacity != Capacity()) {
        std::vector<uint8_t> block(static_cast<size_t>(capacity), 0);
        // Only the bytes both sizes share are kept; the rest of the new block is already zero.
        std::copy_n(data_.begin(), std::min<int64_t>(size_, size), block.begin());
        data_ = std::move(block);
    } else if (size > size_) {
        // With the capacity unchanged, bytes between the old and new size may still hold data from
        // before a shrink, so they are zeroed.
        std::fill(data_.begin() + size_, data_.begin() + size, 0);
    }
    size_ = size;
}

void TWave::SetPCM(uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels, std::vector<uint8_t> data)
{
    // size_ is 32-bit, so larger data is rejected before anything in the image changes.
    if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw EWaveStreamError("Wave is invalid");
    const auto format = makePCMWaveFormat(samplesPerSec, bitsPerSample, channels);
    SetFormat(format.data(), static_cast<int32_t>(format.size()));
    const auto size = static_cast<int32_t>(data.size());
    data_ = std::move(data);
    // Pads with zeros to whole blocks, as SetSize does: 4 bytes of data get a capacity of 8096.
    data_.resize(static_cast<size_t>((static_cast<int64_t>(size) + BlockSize - 1) / BlockSize * BlockSize), 0);
    data_.shrink_to_fit();
    size_ = size;
}

bool operator==(const TWave& a, const TWave& b)
{
    // Only the first size_ bytes are compared, so block padding never makes two images differ.
    return a.format_ == b.format_ && a.size_ == b.size_
        && std::equal(a.data_.begin(), a.data_.begin() + a.size_, b.data_.begin());
}

void TWave::LoadFromFile(const std::string& path)
{
    FileStream file(path, FileStream::Mode::OpenRead);
    LoadFromStream(file);
}

void TWave::SaveToFile(const std::string& path) const
{
    MemoryStream image;
    SaveToStream(image);
    // The whole image is built in memory first and then handed over in one call.
    saveFileAtomic(path, image.Bytes());
}

void TWave::LoadFromStream(Stream& stream)
{
    // Cleared first, so a load that throws leaves an empty image and not a mix of old and new.
    Clear();
    TWaveStream wave(stream);
    wave.Open(false);
    SetFormat(wave.Format(), wave.FormatSize());
    const int64_t size = wave.DataSize();
    // A stream with no bytes, or with no data chunk, leaves a format block (possibly empty) and no
    // data.
    if (size <= 0)
        return;
    // The announced length is only trusted as far as the bytes are there, so
    // a damaged header cannot make us reserve memory for nothing.
    if (size > stream.Size() - wave.DataStart())
        throw EReadError("Stream read error");
    // The chunk length is 32-bit unsigned and can pass what size_ holds.
    if (size > std::numeric_limits<int32_t>::max())
        throw EWaveStreamError("Wave is invalid");
    SetSize(static_cast<int32_t>(size));
    // Open reset the position to 0, so this reads from the start of the data chunk.
    wave.ReadBuffer(Data(), size);
}

void TWave::SaveToStream(Stream& stream) const
{
    if (FormatSize() == 0 || Size() == 0)
        return;
    TWaveStream wave(stream);
    wave.SetFormat(Format(), FormatSize());
    wave.Open(true);
    wave.WriteBuffer(Data(), Size());
    wave.Close();
}

int64_t TCustomWaveStream::Read(void* buffer, int64_t count)
{
    // -1 means no limit. Otherwise the count stops at the chunk end: limit 100, position 90 and
    // count 50 give 10.
    const int64_t limit = DataSize();
    if (limit >= 0)
        count = std::min(count, limit - position_);
    if (count <= 0)
        return 0;
    const int64_t got = ReadWaveData(position_, buffer, count);
    // A negative result from ReadWaveData does not move the position.
    position_ += std::max<int64_t>(got, 0);
    return got;
}

int64_t TCustomWaveStream::Write(const void* buffer, int64_t count)
{
    const int64_t limit = DataSize();
    if (limit >= 0)
        count = std::min(count, limit - position_);
    if (count <= 0)
        return 0;
    const int64_t put = WriteWaveData(position_, buffer, count);
    position_ += std::max<int64_t>(put, 0);
    return put;
}

int64_t TCustomWaveStream::Seek(int64_t offset, Origin origin)
{
    // Offsets that would land before the start clamp to 0.
    const int64_t base = origin == Origin::Begin ? 0 : origin == Origin::Current ? position_ : Size();
    position_ = std::max<int64_t>(0, base + offset);
    return position_;
}

void TCustomWaveStream::SetSize(int64_t)
{
}

int64_t TCustomWaveStream::Size()
{
    // The fixed data size wins, then the filled size, and with neither the current position stands
    // for the size.
    if (DataSize() >= 0)
        return DataSize();
    if (FilledSize() >= 0)
        return FilledSize();
    return position_;
}

void TCustomWaveStream::SetFormat(const void* format, int32_t size)
{
    SetFormatSize(size);
    if (size > 0)
        std::memcpy(Format(), format, static_cast<size_t>(size));
}

void TCustomWaveStream2::SetFormatSize(int32_t size)
{
    format_.resize(static_cast<size_t>(std::max(size, 0)));
}

// start_ is taken here, so an image can begin in the middle of the outer stream.
TWaveStream::TWaveStream(Stream& stream) : stream_(stream), start_(stream.Position())
{
}

// owned_ is declared before stream_, so it is set first and *owned_ is valid here.
TWaveStream::TWaveStream(std::unique_ptr<Stream> owned)
    : owned_(std::move(owned)), stream_(*owned_), start_(stream_.Position())
{
}

TWaveStream::~TWaveStream()
{
    try {
        Close();
    } catch (const std::exception&) {
        // A destructor cannot report; Close() is there for callers that must know.
    }
}

void TWaveStream::Open(bool write)
{
    if (opened_)
        throw EWaveStreamError("Stream has already been opened");
    if (write)
        openForWriting();
    else
        openForReading();
    writing_ = write;
    opened_ = true;
    // Both reading and writing count positions from the first data byte.
    position_ = 0;
}

void TWaveStream::openForReading()
{
    SetFormatSize(0);
    dataStart_ = 0;
    dataSize_ = 0;
    stream_.SetPosition(start_);
    uint8_t header[12];
    const int64_t got = stream_.Read(header, sizeof header);
    // An empty stream opens as an empty wave with no error.
    if (got <= 0)
        return;
    // A header cut short, or one without the RIFF and WAVE tags, is rejected.
    if (got < 12 || !isTag(header, "RIFF") || !isTag(header + 8, "WAVE"))
        throw EWaveStreamError("Wave is invalid");
    for (;;) {
        uint8_t chunk[8] = {};
        int64_t have = 0;
        // A short read at the end of the stream leaves the rest of the chunk header zero.
        while (have < 8) {
            const int64_t n = stream_.Read(chunk + have, 8 - have);
            if (n <= 0)
                break;
            have += n;
        }
        // A zero tag, which is what the end of the stream produces, ends the scan.
        if (getU32(chunk) == 0)
            break;
        const uint32_t length = getU32(chunk + 4);
        if (isTag(chunk, "fmt ")) {
            // The length is checked against the limit and the bytes left before anything is
            // allocated.
            if (length > static_cast<uint32_t>(TWave::MaxFormatSize))
                throw EWaveStreamError("Wave is invalid");
            // The block is made only once its bytes are known to be there.
            if (length > stream_.Remaining())
                throw EReadError("Stream read error");
            SetFormatSize(static_cast<int32_t>(length));
            stream_.ReadBuffer(Format(), length);
        } else if (isTag(chunk, "data")) {
            // Only the offset and length are kept here; LoadFromStream checks them against the
            // stream. A later chunk with the same tag replaces an earlier one.
            dataSize_ = length;
            dataStart_ = stream_.Position();
            stream_.Seek(length, Origin::Current);
        } else {
            stream_.Seek(length, Origin::Current);
        }
    }
}

void TWaveStream::openForWriting()
{
    const int32_t f = FormatSize();
    if (f <= 0)
        throw EWaveStreamError("Format is invalid");
    // 12 bytes of RIFF header, 8 of "fmt " header, f of format and 8 of "data" header give 28 + f.
    // The two size fields stay zero until Close.
    std::vector<uint8_t> header(static_cast<size_t>(28 + f), 0);
    std::memcpy(header.data(), "RIFF", 4);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    putU32(header.data() + 16, static_cast<uint32_t>(f));
    std::memcpy(header.data() + 20, Format(), static_cast<size_t>(f));
    std::memcpy(header.data() + 20 + f, "data", 4);
    stream_.SetPosition(start_);
    stream_.WriteBuffer(header.data(), static_cast<int64_t>(header.size()));
    // With f = 18, the data header sits at start_ + 38 and the data at start_ + 46.
    dataHeader_ = start_ + 20 + f;
    dataStart_ = dataHeader_ + 8;
    dataSize_ = 0;
}

void TWaveStream::Close()
{
    if (!opened_)
        return;
    // Cleared before writing, so if the writes below throw, the destructor does not try them
    // again.
    opened_ = false;
    if (!writing_)
        return;
    const int64_t f = FormatSize();
    stream_.SetPosition(start_ + 4);
    // With an 18-byte format and 1000 data bytes, this gives 21 + 18 + 1000 = 1039.
    writeU32(stream_, static_cast<uint32_t>(RiffSizeOverhead + f + dataSize_));
    stream_.SetPosition(dataHeader_ + 4);
    writeU32(stream_, static_cast<uint32_t>(dataSize_));
    stream_.SetPosition(dataStart_ + dataSize_);
    const uint8_t zero = 0;
    // The zero byte goes after the data whether its length is odd or even.
    stream_.WriteBuffer(&zero, 1);
}

int64_t TWaveStream::DataSize() const
{
    // -1 while writing lets Read and Write go past the bytes written so far.
    return opened_ && !writing_ ? dataSize_ : -1;
}

int64_t TWaveStream::Size()
{
    // While writing, the size is the bytes written, not the outer stream's length.
    if (opened_ && writing_)
        return dataSize_;
    return TCustomWaveStream2::Size();
}

int64_t TWaveStream::ReadWaveData(int64_t position, void* buffer, int64_t count)
{
    if (!opened_)
        throw EWaveStreamError("Stream not opend");
    if (count <= 0)
        return 0;
    // Turns the data-relative position into an absolute one in the outer stream.
    stream_.SetPosition(dataStart_ + position);
    return stream_.Read(buffer, count);
}

int64_t TWaveStream::WriteWaveData(int64_t position, const void* buffer, int64_t count)
{
    if (!opened_)
        throw EWaveStreamError("Stream not opend");
    if (count <= 0)
        return 0;
    // The RIFF size field is 32 bits wide; a longer image could not be read back.
    if (writing_ && RiffSizeOverhead + FormatSize() + position + count > std::numeric_limits<uint32_t>::max())
        throw EWriteError("Stream write error");
    stream_.SetPosition(dataStart_ + position);
    const int64_t put = stream_.Write(buffer, count);
    if (writing_ && put > 0)
        dataSize_ = std::max(dataSize_, position + put);
    return put;
}

TWaveFileStream::TWaveFileStream(const std::string& path, FileStream::Mode mode)
    : TWaveStream(std::make_unique<FileStream>(path, mode))
{
}

} // namespace dt
