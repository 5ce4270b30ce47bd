#pragma once

#include "sound/Wave.h"

#include <string>

namespace dt {

// Sounds in the formats people have: any file libsndfile reads (WAV of any
// sample width, integer or float, AIFF, FLAC, Ogg Vorbis, Opus, MP3 where
// the machine's libsndfile reads it) becomes a 16-bit PCM image at its own
// rate and channel count, which every part of the program can play, store
// in a kit or mix.

// The open dialogs' filter for sounds: the extensions libsndfile reads.
extern const char* const kSoundFileFilter;

// The lowest and highest rate the mixer plays, and the channel counts it
// knows.
constexpr int32_t ImportRateMin = 100;
constexpr int32_t ImportRateMax = 200000;

// True when the program's own reader gives a sound the mixer plays as it is:
// 8- or 16-bit PCM, mono or stereo, with data.  Such files keep going
// through that reader, byte for byte.
bool isPlainSound(const TWave& wave);

// True when the file is a WAV file whose format the mixer plays as it is
// (its data may be empty), read from its header and chunk list alone, so a
// long clip costs no more than a short one.  EFOpenError "Cannot open file
// %s" when the file cannot be opened.
bool isPlainWaveFile(const std::string& path);

// Reads the file through libsndfile and converts it to 16-bit PCM: 8- and
// 16-bit sources keep their values; wider integers and floating-point
// sources get triangular (TPDF) dither, the same for every conversion of the
// same file, and floating-point values beyond full scale are clipped.
// Errors: EFOpenError "Cannot open file %s" when the file cannot be opened;
// EWaveStreamError "Wave is invalid" for a file that is no sound libsndfile
// reads, "Cannot read the sound file %s: <libsndfile's reason>" for one it
// fails to read to the end; a rate outside 100 .. 200000 or more than two
// channels, and a sound too long for one WAV image, each with its own
// sentence.
TWave convertSoundFile(const std::string& path);

// The sound in a file as a kit or a slot takes it: a WAV file the mixer
// plays as it is (isPlainWaveFile) as the program's reader loads it, even
// one of no frames, any other sound converted.  EFOpenError "Cannot open
// file %s" when the file cannot be opened at all.  *converted (when given)
// tells which of the two it was.
TWave loadSoundFile(const std::string& path, bool* converted = nullptr);

} // namespace dt
