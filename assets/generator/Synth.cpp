/*
 * Implements the synthesis primitives the drum voices share: signal allocation at 44 100 Hz,
 * envelopes, saturation, seeded noise, oscillators, biquad filters and the final conversion to
 * 16-bit samples. Oscillators hold their phase in cycles within [0, 1) and advance it once per
 * next call, so each instance must be called once per sample. Sines, cosines and exponentials come
 * from the portable functions, so the output repeats bit for bit across machines.
 */
#include "Synth.h"

#include "PortableMath.h"
#include "common/Numbers.h"

#include <algorithm>
#include <cmath>

namespace dt::assets {

Signal makeSignal(double seconds)
{
    // Rounded half to even: 0.05 s gives 2205 samples.
    return Signal(static_cast<std::size_t>(roundHalfEven(seconds * kSampleRate)), 0.0);
}

double decay(double t, double tau)
{
    return portableExp(-t / tau);
}

double softClip(double x)
{
    // The rational curve reaches exactly 1 at x = 3 (3 * 36 / 108), so the clamp joins it without
    // a jump.
    if (x > 3.0)
        return 1.0;
    if (x < -3.0)
        return -1.0;
    const double x2 = x * x;
    return x * (27.0 + x2) / (27.0 + 9.0 * x2);
}

// A zero state would stay zero forever under xorshift, so seed 0 is replaced.
Noise::Noise(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u)
{
}

double Noise::next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Read as signed, the state lies in [-2^31, 2^31); dividing by 2^31 gives [-1, 1).
    return static_cast<double>(static_cast<int32_t>(state_)) / 2147483648.0;
}

double SineOscillator::next(double frequency)
{
    // The value is taken before the phase advances, so the first sample is at the start phase.
    const double value = portableSin(2.0 * kPi * phase_);
    phase_ += frequency / kSampleRate;
    phase_ -= std::floor(phase_);
    return value;
}

namespace {

// Correction near a jump of a phase-driven step; t is the phase in cycles,
// dt the phase increment per sample.
double bandLimitedStep(double t, double dt)
{
    // Within one increment after the jump the step is smoothed; at t = 0 the correction is -1,
    // turning the naive +1 into 0, halfway through the edge.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

double SquareOscillator::next(double frequency)
{
    const double dt = frequency / kSampleRate;
    // The falling edge lies half a cycle from the rising one, so its correction is evaluated at
    // the phase shifted by 0.5 and subtracted.
    double half = phase_ + 0.5;
    if (half >= 1.0)
        half -= 1.0;
    double value = phase_ < 0.5 ? 1.0 : -1.0;
    value += bandLimitedStep(phase_, dt);
    value -= bandLimitedStep(half, dt);
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return value;
}

// All coefficients are divided by a0 once, so process needs no division and a0 isn't stored.
Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0)
{
}

Biquad Biquad::lowPass(double frequency, double q)
{
    const double w0 = 2.0 * kPi * frequency / kSampleRate;
    const double c = portableCos(w0);
    const double alpha = portableSin(w0) / (2.0 * q);
    return Biquad((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::highPass(double frequency, double q)
{
    const double w0 = 2.0 * kPi * frequency / kSampleRate;
    const double c = portableCos(w0);
    const double alpha = portableSin(w0) / (2.0 * q);
    return Biquad((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::bandPass(double frequency, double q)
{
    const double w0 = 2.0 * kPi * frequency / kSampleRate;
    const double c = portableCos(w0);
    const double alpha = portableSin(w0) / (2.0 * q);
    return Biquad(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

double Biquad::process(double x)
{
    // Direct form I: each output uses the two previous inputs and the two previous outputs.
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

namespace {

double smoothStep(double x)
{
    return x * x * (3.0 - 2.0 * x);
}

std::size_t samplesOf(double seconds)
{
    // At least two samples, so a fade always has a nonzero divisor.
    return static_cast<std::size_t>(std::max<int64_t>(2, roundHalfEven(seconds * kSampleRate)));
}

} // namespace

std::vector<int16_t> finish(Signal signal, double fadeInSeconds, double fadeOutSeconds, double peakDecibels)
{
    const std::size_t n = signal.size();
    const std::size_t fadeIn = std::min(n, samplesOf(fadeInSeconds));
    const std::size_t fadeOut = std::min(n, samplesOf(fadeOutSeconds));
    for (std::size_t i = 0; i < fadeIn; ++i)
        signal[i] *= smoothStep(static_cast<double>(i) / static_cast<double>(fadeIn));
    for (std::size_t j = 0; j < fadeOut; ++j)
        signal[n - 1 - j] *= smoothStep(static_cast<double>(j) / static_cast<double>(fadeOut));

    double peak = 0.0;
    for (double v : signal)
        peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> samples(n, 0);
    // Returning here avoids dividing by a zero peak.
    if (peak == 0.0)
        return samples;
    // At -3 dB the gain is about 0.708, so the loudest sample becomes about 23197.
    const double scale = 32767.0 * decibelsToGain(peakDecibels) / peak;
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = static_cast<int16_t>(roundHalfEven(signal[i] * scale));
    return samples;
}

} // namespace dt::assets
