/*
 * Saves a rendered sound as WAV through the image itself, or as FLAC, Ogg Vorbis or MP3 through
 * libsndfile, chosen by the path's extension. kTypes ties each compressed type to its dialog
 * filter line and libsndfile format, and the same table drives the availability test, the save
 * filter and the encoder. encode streams the image's 16-bit stereo data piece by piece into a
 * replacement file, polling between pieces, and commits the replacement or abandons it when
 * opening, writing or closing fails.
 */
#include "render/CompressedRender.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "render/WavAudio.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace dt {

namespace {

// Frames encoded between two polls: a fraction of a second of sound.
constexpr int64_t PieceFrames = 1 << 14;
// The rate and channel count every compressed file is opened with and checked against; at this
// rate a 16,384-frame piece is about 0.37 s.
constexpr int kRate = 44100;
constexpr int kChannels = 2;

struct TypeInfo {
    RenderFileType type;
    const char* filter; // its line of the save dialog
    int format;         // libsndfile's major and minor format
    bool lossless;
};

// Wav is absent, so infoOf returns null for it and renderFileTypeAvailable counts null as always
// writable.
const TypeInfo kTypes[] = {
    {RenderFileType::Flac, "FLAC (*.flac)|*.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
    {RenderFileType::OggVorbis, "Ogg Vorbis (*.ogg)|*.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
    {RenderFileType::Mp3, "MP3 (*.mp3)|*.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
};

const TypeInfo* infoOf(RenderFileType type)
{
    for (const TypeInfo& info : kTypes)
        if (info.type == type)
            return &info;
    return nullptr;
}

[[noreturn]] void cannotWrite(const std::string& path, const std::string& reason)
{
    throw EWriteError(formatMessage("Cannot write file %s", path) + ": " + reason);
}

bool encode(wavaudio::TWave& image, const std::string& path, const TypeInfo& type, const EncodePoll& poll)
{
    image.FlushWindow();
    FileStream& work = *image.FileData();
    // Four bytes per frame, two 16-bit channels: 1,764,000 bytes are 441,000 frames, ten seconds.
    const int64_t frames = work.Size() / (int64_t(kChannels) * 2);

    const int fd = createReplacement(path);
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = kChannels;
    info.format = type.format;
    // SF_FALSE leaves the descriptor open at sf_close, so the replacement calls keep control of
    // it.
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        // Taken from the failed open before the replacement is abandoned.
        const std::string reason = sf_strerror(nullptr);
        abandonReplacement(path, fd);
        cannotWrite(path, reason);
    }
    bool stopped = false;
    try {
        std::vector<uint8_t> bytes(static_cast<size_t>(PieceFrames) * kChannels * 2);
        std::vector<short> samples(static_cast<size_t>(PieceFrames) * kChannels);
        // Only the lossy path converts, so the lossless one leaves this buffer empty.
        std::vector<float> floats(type.lossless ? 0 : samples.size());
        work.SetPosition(0);
        for (int64_t done = 0; done < frames;) {
            // The share is frames encoded over all frames, and frames is above 0 inside the loop;
            // a false answer still closes and commits what was written.
            if (poll && !poll(static_cast<double>(done) / static_cast<double>(frames))) {
                stopped = true;
                break;
            }
            // The last piece may be short: 40,000 frames go as 16,384, 16,384 and 7,232.
            const int64_t now = std::min(PieceFrames, frames - done);
            const auto count = static_cast<size_t>(now) * kChannels;
            work.ReadBuffer(bytes.data(), static_cast<int64_t>(count * 2));
            for (size_t i = 0; i < count; ++i)
                samples[i] = static_cast<short>(static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
            sf_count_t written;
            if (type.lossless) {
                written = sf_writef_short(file, samples.data(), now);
            } else {
                // The lossy encoders take floating-point samples (libsndfile
                // 1.2.0 mixes the two channels of 16-bit ones into MP3).
                for (size_t i = 0; i < count; ++i)
                    floats[i] = static_cast<float>(samples[i]) / 32768.0f;
                written = sf_writef_float(file, floats.data(), now);
            }
            // A short write throws through cannotWrite, which the catch below handles like any
            // other exception.
            if (written != now)
                cannotWrite(path, sf_strerror(file));
            done += now;
        }
    } catch (...) {
        // Closed before abandoning, on every exception, then rethrown unchanged.
        sf_close(file);
        abandonReplacement(path, fd);
        throw;
    }
    // Closing writes what the encoder still holds and the stream's ending.
    const int closed = sf_close(file);
    // The close writes the encoder's remaining data, so its failure loses the file too.
    if (closed != 0) {
        abandonReplacement(path, fd);
        cannotWrite(path, sf_error_number(closed));
    }
    // Reached when stopped as well: the frames encoded before the stop become the saved file.
    commitReplacement(path, fd, true);
    // The final 1.0 goes out only for a finished encode.
    if (poll && !stopped)
        poll(1.0);
    return !stopped;
}

} // namespace

RenderFileType renderFileTypeOf(const std::string& path)
{
    const std::string extension = lowerExtension(path);
    if (extension == ".flac")
        return RenderFileType::Flac;
    if (extension == ".ogg" || extension == ".oga")
        return RenderFileType::OggVorbis;
    if (extension == ".mp3")
        return RenderFileType::Mp3;
    return RenderFileType::Wav;
}

bool renderFileTypeAvailable(RenderFileType type)
{
    const TypeInfo* info = infoOf(type);
    if (!info)
        return true;
    SF_INFO check{};
    check.samplerate = kRate;
    check.channels = kChannels;
    check.format = info->format;
    // A libsndfile built without one of these formats fails the check, and that type is left out
    // of the filter and refused by saveRender.
    return sf_format_check(&check) == SF_TRUE;
}

std::string renderSaveFilter()
{
    std::string filter = "Audio files (*.wav)|*.WAV";
    for (const TypeInfo& info : kTypes)
        if (renderFileTypeAvailable(info.type))
            filter += std::string("|") + info.filter;
    return filter + "|All files (*.*)|*.*";
}

bool saveRender(wavaudio::TWave& image, const std::string& path, const EncodePoll& poll)
{
    const RenderFileType type = renderFileTypeOf(path);
    // WAV bypasses libsndfile and the poll, and always reports finished.
    if (type == RenderFileType::Wav) {
        image.SaveToFile(path);
        return true;
    }
    if (!renderFileTypeAvailable(type))
        cannotWrite(path, "this machine's libsndfile does not write that file type");
    // The encoder reads the image's backing file stream, so an image without one is refused, as is
    // anything but 16-bit stereo.
    if (!image.UseFile() || !image.FileData() || image.Channels != kChannels || image.BitsPerSample != 16)
        cannotWrite(path, "only a rendered 16-bit stereo sound is written compressed");
    // infoOf is not null here: every type but Wav is in kTypes.
    return encode(image, path, *infoOf(type), poll);
}

} // namespace dt
