#pragma once

#include <cstdint>
#include <vector>

namespace dt::assets {

inline constexpr int kSampleRate = 44100;

using Signal = std::vector<double>;

// A silent signal of the given length, rounded to whole samples.
Signal makeSignal(double seconds);

// Time in seconds of a sample index.
inline double timeOf(std::size_t index)
{
    return static_cast<double>(index) / kSampleRate;
}

// exp(-t / tau): the decay of every envelope here.
double decay(double t, double tau);

// A smooth saturation (a rational fit of tanh) that thickens a sound
// without hard clipping; values stay within [-1, 1].
double softClip(double x);

// White noise in [-1, 1) from a 32-bit xorshift generator, so the same seed
// gives the same noise on every machine.
class Noise {
public:
    explicit Noise(uint32_t seed);
    double next();

private:
    uint32_t state_;
};

class SineOscillator {
public:
    explicit SineOscillator(double startPhase = 0.0) : phase_(startPhase) { }
    // The next sample at the given frequency; the frequency may change every
    // sample (pitch sweeps).
    double next(double frequency);

private:
    double phase_;
};

// A square wave with its edges smoothed by polynomial band-limited steps,
// which keeps the aliasing of the metallic clusters low.
class SquareOscillator {
public:
    explicit SquareOscillator(double startPhase = 0.0) : phase_(startPhase) { }
    double next(double frequency);

private:
    double phase_;
};

// Second-order filter section with the usual audio cookbook responses.
class Biquad {
public:
    static Biquad lowPass(double frequency, double q);
    static Biquad highPass(double frequency, double q);
    // Band-pass with 0 dB gain at the centre.
    static Biquad bandPass(double frequency, double q);

    double process(double x);

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);

    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

// Turns a synthesized signal into 16-bit samples: a smooth fade-in and
// fade-out that start and end at exactly zero, then scaling so the loudest
// sample sits at peakDecibels below full scale.  A silent signal stays
// silent.
std::vector<int16_t> finish(Signal signal, double fadeInSeconds, double fadeOutSeconds, double peakDecibels = -3.0);

} // namespace dt::assets
