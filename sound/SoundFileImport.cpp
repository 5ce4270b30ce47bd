#include "sound/SoundFileImport.h"

#include "common/Errors.h"
#include "common/Files.h"
#include "common/Numbers.h"
#include "common/Stream.h"
#include "sound/mixer/Mixer.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace dt {

const char* const kSoundFileFilter =
    "Sound files|*.wav;*.WAV;*.aif;*.aiff;*.AIF;*.AIFF;*.flac;*.FLAC;*.ogg;*.OGG;*.oga;*.opus;*.mp3;*.MP3"
    "|Wave (*.wav)|*.wav|All files (*.*)|*.*";

namespace {

constexpr sf_count_t PieceFrames = 8192;
// The largest data part a 16-bit image can hold (its size is a 32-bit count).
constexpr int64_t MaxDataBytes = std::numeric_limits<int32_t>::max();

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// Sources whose samples are no wider than 16 bits: libsndfile hands them out
// as 16-bit values exactly, so they need no dither.
bool fitsSixteenBits(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
    case SF_FORMAT_DPCM_8:
    case SF_FORMAT_DPCM_16:
        return true;
    default:
        return false;
    }
}

// A small fixed-seed generator: the dither is noise, but the same file
// always converts to the same bytes, so renders stay repeatable.
class DitherNoise {
public:
    // Triangular noise of one 16-bit step peak to peak either side.
    double next() { return uniform() - uniform(); }

private:
    double uniform()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
    }
    uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

void putSample(std::vector<uint8_t>& data, int16_t value)
{
    const auto bits = static_cast<uint16_t>(value);
    data.push_back(static_cast<uint8_t>(bits & 0xFF));
    data.push_back(static_cast<uint8_t>(bits >> 8));
}

int16_t dithered(double normalised, DitherNoise& noise)
{
    // Floating-point sources may go beyond full scale: they clip there.
    const double clipped = std::isnan(normalised) ? 0.0 : std::clamp(normalised, -1.0, 1.0);
    const double value = std::nearbyint(clipped * 32768.0 + noise.next());
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

bool mixerPlays(const WaveFormat& info)
{
    PcmFormat format;
    format.formatTag = info.formatTag;
    format.channels = info.channels;
    format.samplesPerSec = info.samplesPerSec;
    format.avgBytesPerSec = info.avgBytesPerSec;
    format.blockAlign = info.blockAlign;
    format.bitsPerSample = info.bitsPerSample;
    return SoundMixer::supports(format);
}

} // namespace

bool isPlainSound(const TWave& wave)
{
    return wave.Size() > 0 && mixerPlays(wave.FormatInfo());
}

bool isPlainWaveFile(const std::string& path)
{
    TWaveFileStream file(path, FileStream::Mode::OpenRead);
    try {
        file.Open(false);
    } catch (const EWaveStreamError&) {
        return false;
    } catch (const EReadError&) {
        return false;
    }
    return mixerPlays(file.FormatInfo());
}

TWave convertSoundFile(const std::string& path)
{
    SF_INFO info{};
    SndfilePtr file(sf_open(toFsPath(path).c_str(), SFM_READ, &info));
    if (!file) {
        // A file that cannot be opened says so; one that opens is no sound
        // libsndfile knows, nor a WAV file: the program's own word for that.
        [[maybe_unused]] const FileStream probe(path, FileStream::Mode::OpenRead);
        throw EWaveStreamError("Wave is invalid");
    }
    if (info.samplerate < ImportRateMin || info.samplerate > ImportRateMax)
        throw EWaveStreamError("The sound file " + path + " plays at " + intToStr(info.samplerate)
                               + " frames per second; Drumtide plays sounds at " + intToStr(ImportRateMin) + " to "
                               + intToStr(ImportRateMax) + " frames per second");
    if (info.channels < 1 || info.channels > 2)
        throw EWaveStreamError("The sound file " + path + " has " + intToStr(info.channels)
                               + " channels; Drumtide plays mono and stereo sounds");
    const auto channels = static_cast<size_t>(info.channels);
    auto tooLong = [&] {
        return EWaveStreamError("The sound file " + path
                                + " is too long for one sound (2 GB of 16-bit samples at most)");
    };
    if (info.frames > 0 && info.frames > MaxDataBytes / static_cast<int64_t>(2 * channels))
        throw tooLong();

    std::vector<uint8_t> data;
    if (info.frames > 0)
        data.reserve(static_cast<size_t>(info.frames) * channels * 2);
    const bool exact = fitsSixteenBits(info.format);
    std::vector<short> shorts(exact ? static_cast<size_t>(PieceFrames) * channels : 0);
    std::vector<double> doubles(exact ? 0 : static_cast<size_t>(PieceFrames) * channels);
    if (!exact)
        sf_command(file.get(), SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
    DitherNoise noise;
    for (;;) {
        const sf_count_t got = exact ? sf_readf_short(file.get(), shorts.data(), PieceFrames)
                                     : sf_readf_double(file.get(), doubles.data(), PieceFrames);
        if (got <= 0)
            break;
        const size_t samples = static_cast<size_t>(got) * channels;
        if (static_cast<int64_t>(data.size() + samples * 2) > MaxDataBytes)
            throw tooLong();
        for (size_t i = 0; i < samples; ++i)
            putSample(data, exact ? shorts[i] : dithered(doubles[i], noise));
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        throw EWaveStreamError("Cannot read the sound file " + path + ": " + sf_strerror(file.get()));

    TWave wave;
    wave.SetPCM(static_cast<uint32_t>(info.samplerate), 16, static_cast<uint16_t>(info.channels), std::move(data));
    return wave;
}

TWave loadSoundFile(const std::string& path, bool* converted)
{
    if (converted)
        *converted = false;
    TWave wave;
    if (isPlainWaveFile(path)) {
        try {
            wave.LoadFromFile(path);
            return wave;
        } catch (const EReadError&) {
            // A data chunk cut short: libsndfile reads the frames that are
            // there.
        }
    }
    wave = convertSoundFile(path);
    if (converted)
        *converted = true;
    return wave;
}

} // namespace dt
