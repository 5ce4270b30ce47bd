/*
 * Synthesizes the sixteen instruments of the default kit. Each voice function allocates a silent
 * Signal, fills it sample by sample from oscillators, seeded noise and biquad filters shaped by
 * exponential decay envelopes, and hands it to finish, which fades both ends and scales the peak
 * to -3 dB. Fixed seeds and Synth's portable math make every run give the same samples.
 * synthesizeDrumKit calls the voices in kit order and sets no playing limit on any of them.
 */
#include "DrumVoices.h"

#include "Synth.h"

#include <algorithm>
#include <array>

namespace dt::assets {

namespace {

// Parameters of one kick: its length, a pitch sweep from startHz towards endHz with time constant
// sweepTau, the tone's decay bodyTau, the saturation amount drive, the click's level and the noise
// seed.
struct KickShape {
    double seconds;
    double startHz;
    double endHz;
    double sweepTau;
    double bodyTau;
    double drive;
    double clickLevel;
    uint32_t seed;
};

// A sine whose pitch falls exponentially from startHz towards endHz, driven
// into soft saturation for weight, with a short band-passed noise click on
// top for the beater.
std::vector<int16_t> kick(const KickShape& k)
{
    Signal s = makeSignal(k.seconds);
    SineOscillator body;
    SineOscillator beater;
    Noise noise(k.seed);
    Biquad clickFilter = Biquad::bandPass(3200.0, 0.9);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        // The pitch starts at startHz and falls towards endHz. Example with Kick's 150 to 50 Hz
        // and sweepTau 0.045: at 45 ms it is 50 + 100 * e^-1, about 86.8 Hz.
        const double hz = k.endHz + (k.startHz - k.endHz) * decay(t, k.sweepTau);
        // softClip has slope 1 near zero, so dividing by drive keeps the quiet tail at the same
        // level and drive changes only how hard the loud start saturates.
        const double tone = softClip(k.drive * body.next(hz) * decay(t, k.bodyTau)) / k.drive * 1.6;
        const double click = clickFilter.process(noise.next()) * 2.5 + 0.6 * beater.next(1400.0);
        // The click fades with a 3.5 ms time constant, leaving only the tone after a few
        // milliseconds.
        s[i] = tone + k.clickLevel * click * decay(t, 0.0035);
    }
    // The fade-out is a fifth of the length: 0.14 s for the 0.7 s Kick.
    return finish(std::move(s), 0.001, k.seconds * 0.2);
}

std::vector<int16_t> snare()
{
    Signal s = makeSignal(0.4);
    SineOscillator low;
    SineOscillator high(0.25);
    Noise noise(0x51A7E001u);
    Biquad wiresLow = Biquad::highPass(1600.0, 0.7);
    Biquad wiresHigh = Biquad::lowPass(9500.0, 0.7);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        // Both body tones start 35% sharp and settle to their nominal pitch with a 10 ms time
        // constant.
        const double bend = 1.0 + 0.35 * decay(t, 0.01);
        const double body = (0.8 * low.next(185.0 * bend) + 0.45 * high.next(330.0 * bend)) * decay(t, 0.055);
        const double wires = wiresHigh.process(wiresLow.process(noise.next())) * decay(t, 0.1);
        s[i] = body + 1.1 * wires;
    }
    return finish(std::move(s), 0.001, 0.12);
}

// Several hands a few milliseconds apart: short noise bursts, then the room.
std::vector<int16_t> clap()
{
    Signal s = makeSignal(0.45);
    Noise noise(0xC1A90002u);
    Biquad body = Biquad::bandPass(1150.0, 1.1);
    Biquad lowCut = Biquad::highPass(500.0, 0.7);
    const std::array<double, 4> bursts{0.0, 0.0105, 0.0215, 0.031};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        double env = 0.0;
        // The envelope is the largest of the bursts already started, not their sum, so overlapping
        // bursts never pile up above 1.
        for (double start : bursts) {
            if (t >= start)
                env = std::max(env, decay(t - start, 0.0045));
        }
        // The room tail starts at the last burst (31 ms), at 0.55 level with a 120 ms decay.
        if (t >= bursts.back())
            env = std::max(env, 0.55 * decay(t - bursts.back(), 0.12));
        s[i] = lowCut.process(body.process(noise.next())) * env;
    }
    return finish(std::move(s), 0.001, 0.1);
}

// Six square oscillators at inharmonic frequencies plus noise: the raw
// metal of hi-hats and cymbals, shaped afterwards by filters.
class MetalSource {
public:
    MetalSource(const std::array<double, 6>& frequencies, double noiseLevel, uint32_t seed)
        : frequencies_(frequencies), noiseLevel_(noiseLevel), noise_(seed)
    {
        // Phases staggered by 0.13 cycles (0, 0.13, ... 0.65) keep the six edges from lining up at
        // the start.
        for (std::size_t i = 0; i < oscillators_.size(); ++i)
            oscillators_[i] = SquareOscillator(0.13 * static_cast<double>(i));
    }

    double next()
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < oscillators_.size(); ++i)
            sum += oscillators_[i].next(frequencies_[i]);
        // Dividing by 6 keeps the mix of squares roughly within [-1, 1] before the noise is added.
        return sum / 6.0 + noiseLevel_ * noise_.next();
    }

private:
    std::array<double, 6> frequencies_;
    std::array<SquareOscillator, 6> oscillators_;
    double noiseLevel_;
    Noise noise_;
};

constexpr std::array<double, 6> kHatMetal{205.3, 304.4, 369.6, 522.7, 540.0, 800.0};

struct HatShape {
    double seconds;
    double tau;
    double cutoffHz;
    double fadeOut;
    uint32_t seed;
};

std::vector<int16_t> hiHat(const HatShape& h)
{
    Signal s = makeSignal(h.seconds);
    MetalSource metal(kHatMetal, 0.35, h.seed);
    // Two identical high-passes in series give a steeper cut than one section.
    Biquad cut1 = Biquad::highPass(h.cutoffHz, 0.7);
    Biquad cut2 = Biquad::highPass(h.cutoffHz, 0.7);
    Biquad sheen = Biquad::bandPass(10000.0, 0.9);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        const double x = cut2.process(cut1.process(metal.next()));
        // The band-pass around 10 kHz adds extra brightness on top of the high-passed metal.
        s[i] = (x + 0.6 * sheen.process(x)) * decay(t, h.tau);
    }
    return finish(std::move(s), 0.001, h.fadeOut);
}

// The foot-closed hat: a softer, slightly darker "chick".
std::vector<int16_t> pedalHiHat()
{
    Signal s = makeSignal(0.2);
    MetalSource metal(kHatMetal, 0.5, 0x9EDA0007u);
    Biquad cut1 = Biquad::highPass(4500.0, 0.7);
    Biquad cut2 = Biquad::highPass(4500.0, 0.7);
    Biquad air = Biquad::lowPass(12000.0, 0.7);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        const double x = air.process(cut2.process(cut1.process(metal.next())));
        // 1 - decay(t, 0.003) rises from 0, so the attack swells over a few milliseconds before
        // the 30 ms decay takes over.
        s[i] = x * (1.0 - decay(t, 0.003)) * decay(t, 0.03);
    }
    return finish(std::move(s), 0.002, 0.05);
}

std::vector<int16_t> rimShot()
{
    Signal s = makeSignal(0.15);
    SineOscillator low;
    SineOscillator high;
    Noise noise(0x2108000Bu);
    Biquad stick = Biquad::highPass(2500.0, 0.7);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        const double ring = (0.9 * low.next(480.0) + 0.7 * high.next(1680.0)) * decay(t, 0.011);
        const double crack = stick.process(noise.next()) * decay(t, 0.003);
        // Driving the ring into softClip flattens its peaks, and the stick crack is added after
        // saturation.
        s[i] = softClip(2.2 * ring) + 0.8 * crack;
    }
    return finish(std::move(s), 0.001, 0.05);
}

struct TomShape {
    double seconds;
    double baseHz;
    double tau;
    uint32_t seed;
};

// A membrane: the fundamental falling a little after the hit, a weaker
// overtone at the drum's first inharmonic mode, and a soft stick noise.
std::vector<int16_t> tom(const TomShape& d)
{
    Signal s = makeSignal(d.seconds);
    SineOscillator fundamental;
    SineOscillator overtone(0.3);
    Noise noise(d.seed);
    Biquad stick = Biquad::lowPass(3500.0, 0.7);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        // The pitch starts 55% high and settles with a 70 ms time constant; Lo Tom begins at 92 *
        // 1.55 = 142.6 Hz.
        const double hz = d.baseHz * (1.0 + 0.55 * decay(t, 0.07));
        const double tone =
            fundamental.next(hz) * decay(t, d.tau) + 0.25 * overtone.next(hz * 1.59) * decay(t, d.tau * 0.35);
        s[i] = softClip(1.3 * tone) + 0.35 * stick.process(noise.next()) * decay(t, 0.012);
    }
    return finish(std::move(s), 0.001, d.seconds * 0.25);
}

struct CymbalShape {
    double seconds;
    std::array<double, 6> metal;
    double noiseLevel;
    double cutoffHz;
    double tau;
    double crashLevel;
    uint32_t seed;
};

// Cymbals: a brighter metal cluster and noise, high-passed, with a long
// decay and an extra splash at the start.
std::vector<int16_t> cymbal(const CymbalShape& c)
{
    Signal s = makeSignal(c.seconds);
    MetalSource metal(c.metal, c.noiseLevel, c.seed);
    Biquad cut1 = Biquad::highPass(c.cutoffHz, 0.7);
    Biquad cut2 = Biquad::highPass(c.cutoffHz, 0.7);
    Biquad top = Biquad::lowPass(15000.0, 0.7);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        const double x = top.process(cut2.process(cut1.process(metal.next())));
        // crashLevel scales an extra 60 ms burst on top of the long decay.
        s[i] = x * (decay(t, c.tau) + c.crashLevel * decay(t, 0.06));
    }
    // The fade-out is 35% of the length: 0.525 s for the 1.5 s Cymbol1.
    return finish(std::move(s), 0.0015, c.seconds * 0.35);
}

// The ride's bell: a few inharmonic partials that ring above the wash.
std::vector<int16_t> ride()
{
    Signal s = makeSignal(1.5);
    MetalSource wash({297.0, 439.0, 523.0, 761.0, 850.0, 1121.0}, 0.25, 0x41DE000Eu);
    Biquad cut1 = Biquad::highPass(3200.0, 0.7);
    Biquad cut2 = Biquad::highPass(3200.0, 0.7);
    Biquad top = Biquad::lowPass(11000.0, 0.7);
    // The bell partials start at staggered phases so they don't all begin at zero together.
    std::array<SineOscillator, 4> bell{SineOscillator(0.0), SineOscillator(0.2), SineOscillator(0.4),
                                       SineOscillator(0.6)};
    const std::array<double, 4> bellHz{2240.0, 3150.0, 4510.0, 5290.0};
    const std::array<double, 4> bellLevel{0.35, 0.25, 0.15, 0.1};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        double ping = 0.0;
        for (std::size_t p = 0; p < bell.size(); ++p)
            ping += bellLevel[p] * bell[p].next(bellHz[p]);
        const double x = top.process(cut2.process(cut1.process(wash.next())));
        // The wash combines a long 0.7 s decay with a short 20 ms attack; the bell fades
        // separately with 0.45 s.
        s[i] = x * (0.7 * decay(t, 0.7) + 0.5 * decay(t, 0.02)) + ping * decay(t, 0.45);
    }
    return finish(std::move(s), 0.001, 0.45);
}

std::vector<int16_t> cowbell()
{
    Signal s = makeSignal(0.35);
    SquareOscillator low;
    SquareOscillator high(0.37);
    Biquad cutLow = Biquad::highPass(450.0, 0.7);
    Biquad cutHigh = Biquad::lowPass(3800.0, 0.9);
    Biquad body = Biquad::bandPass(800.0, 1.5);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        const double x = cutHigh.process(cutLow.process(0.5 * low.next(540.0) + 0.5 * high.next(800.0)));
        // Two envelopes: a sharp 12 ms strike at 0.6 and a 100 ms ring at 0.4.
        s[i] = (x + 0.8 * body.process(x)) * (0.6 * decay(t, 0.012) + 0.4 * decay(t, 0.1));
    }
    return finish(std::move(s), 0.001, 0.08);
}

// Beads in a tube: bright noise that swells for a few milliseconds first.
std::vector<int16_t> shaker()
{
    Signal s = makeSignal(0.22);
    Noise noise(0x5A4E0010u);
    Biquad cut1 = Biquad::highPass(5500.0, 0.7);
    Biquad cut2 = Biquad::highPass(5500.0, 0.7);
    Biquad top = Biquad::lowPass(14000.0, 0.7);
    const double rise = 0.022;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeOf(i);
        // (t / rise) * exp(-(t - rise) / rise) is 0 at the start and peaks at exactly 1 when t =
        // rise, here 22 ms.
        const double swell = (t / rise) * decay(t - rise, rise);
        s[i] = top.process(cut2.process(cut1.process(noise.next()))) * swell;
    }
    return finish(std::move(s), 0.002, 0.04);
}

} // namespace

// Each voice is built freshly on every call, with the same samples each time.
std::vector<DrumVoice> synthesizeDrumKit()
{
    std::vector<DrumVoice> kit;
    kit.push_back({"Kick", kick({0.7, 150.0, 50.0, 0.045, 0.2, 1.5, 0.45, 0x4B1C0001u}), 0});
    kit.push_back({"Short Kick", kick({0.3, 180.0, 56.0, 0.022, 0.07, 2.0, 0.7, 0x5E4B0002u}), 0});
    kit.push_back({"Snare", snare(), 0});
    kit.push_back({"Clap", clap(), 0});
    kit.push_back({"ClsHiat", hiHat({0.15, 0.018, 7000.0, 0.04, 0x4A7C0005u}), 0});
    kit.push_back({"OpenHiat", hiHat({0.9, 0.22, 6500.0, 0.3, 0x4A7C0006u}), 0});
    kit.push_back({"PedalHiat", pedalHiHat(), 0});
    kit.push_back({"Rim Shot", rimShot(), 0});
    kit.push_back({"Lo Tom", tom({0.9, 92.0, 0.28, 0x7010000Au}), 0});
    kit.push_back({"Mid Tom", tom({0.75, 132.0, 0.22, 0x7010000Bu}), 0});
    kit.push_back({"Hi Tom", tom({0.6, 182.0, 0.18, 0x7010000Cu}), 0});
    kit.push_back({"Cymbol1",
                   cymbal({1.5, {264.0, 397.0, 478.0, 676.0, 705.0, 1043.0}, 0.45, 4200.0, 0.5, 0.6, 0xC7B1000Cu}), 0});
    kit.push_back({"Cymbol2",
                   cymbal({1.2, {331.0, 466.0, 599.0, 817.0, 940.0, 1307.0}, 0.6, 3300.0, 0.32, 0.9, 0xC7B2000Du}), 0});
    kit.push_back({"Ride", ride(), 0});
    kit.push_back({"Cowbell", cowbell(), 0});
    kit.push_back({"Shaker", shaker(), 0});
    return kit;
}

} // namespace dt::assets
