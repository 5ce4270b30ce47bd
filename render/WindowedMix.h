#pragma once

#include "render/RenderPlan.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dt {

namespace wavaudio {
class TWave;
}

// Mixes a whole song the fast way, with the same result to the byte as
// mixing it sound by sound through wavaudio::TWave::AddWave: each pass's
// source file is read once (twice where a second read gives a different
// image, as with a "fmt " chunk after "data"), and every sample of the
// output gets the same additions and clips in the same order (pass by pass,
// hit by hit), but a window of the output at a time, which is then written
// to the output's work file in one go.
//
// `song` is the song's timeline by the render's rules (RenderPlan.h), of a
// kit whose last sound is `kitLastIndex`; `passes` the used instruments in
// pass order.  `output` is an empty
// file-backed image of the default format; `source` is the image every
// hit loads its sound into, left as the last hit would have left it.
// `poll` is called every few milliseconds with the share of the song mixed
// and the sound being added; when it returns false the mix stops, leaving
// the windows mixed so far in the output.  Returns false when stopped.
using MixPoll = std::function<bool(double done, const std::string& label)>;

bool mixByWindows(const music::Timeline& song, int kitLastIndex, const std::vector<RenderInstrument>& passes,
                  wavaudio::TWave& output, wavaudio::TWave& source, const MixPoll& poll);

// Adds one run of contributions, a left and a right one per frame, into
// interleaved stereo samples, each sum clipped to -32767 .. 32767.
void mixClipped(int16_t* samples, const int16_t* left, const int16_t* right, size_t frames);
void mixClipped(int16_t* samples, const int32_t* left, const int32_t* right, size_t frames);

} // namespace dt
