#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dt::test {

// Sound files made through libsndfile, and read back through it, for the
// tests of formats the program's own reader does not know.

// Whether this machine's libsndfile writes the format.
inline bool canWrite(int format, int rate = 44100, int channels = 2)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    return sf_format_check(&info) == SF_TRUE;
}

// Writes interleaved samples (full scale at +-1) as the format; false when
// libsndfile refuses.
inline bool writeSoundFile(const std::string& path, int format, int rate, int channels,
                           const std::vector<double>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    // Floating-point files keep values beyond full scale as they are.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool written = sf_writef_double(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

struct DecodedSound {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<int16_t> samples; // interleaved
};

// Reads any file libsndfile reads as 16-bit samples; channels 0 when it
// cannot be read.
inline DecodedSound readSoundFile(const std::string& path)
{
    DecodedSound sound;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return sound;
    sound.rate = info.samplerate;
    sound.channels = info.channels;
    sound.format = info.format;
    std::vector<short> piece(4096 * static_cast<size_t>(info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_short(file, piece.data(), 4096);
        if (got <= 0)
            break;
        sound.samples.insert(sound.samples.end(), piece.begin(), piece.begin() + got * info.channels);
    }
    sf_close(file);
    return sound;
}

} // namespace dt::test
