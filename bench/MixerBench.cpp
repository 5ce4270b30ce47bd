// Mixer figures: CPU time per second of output with many voices sounding,
// and how evenly stamped starts land through a device whose callbacks come
// early or late at random, compared with starts that wait for the next
// device period: the gaps between consecutive hits against their mean, from
// the first hit after the device opened, and the hits that came too late
// for their frame.

#include "sound/mixer/Mixer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

using namespace dt;

namespace {

constexpr uint32_t kRate = SoundMixer::kOutputRate;
constexpr uint32_t kPeriod = 1024;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

std::shared_ptr<MixerBuffer> noiseBuffer(SoundMixer& mixer, const PcmFormat& format, uint32_t frames,
                                         std::mt19937& random)
{
    const uint32_t bytes = frames * format.blockAlign;
    auto buffer = mixer.createBuffer(format, bytes, MixerFlags::ControlAll);
    void* region = nullptr;
    uint32_t size = 0;
    buffer->lock(0, bytes, &region, &size, nullptr, nullptr);
    auto* p = static_cast<uint8_t*>(region);
    for (uint32_t i = 0; i < size; ++i)
        p[i] = static_cast<uint8_t>(random() >> 24);
    buffer->unlock(region, size);
    return buffer;
}

// Seconds of CPU per second of output with `voices` looping voices: a third
// at the output rate (no resampling), the rest resampled, in all four sample
// formats.
double cpuPerSecond(int voices, double seconds)
{
    ManualClock clock;
    SoundMixer mixer(clock.function());
    std::mt19937 random(7);
    const PcmFormat formats[] = {PcmFormat::make(44100, 16, 2), PcmFormat::make(22050, 16, 1),
                                 PcmFormat::make(44100, 8, 1), PcmFormat::make(32000, 8, 2)};
    std::vector<std::shared_ptr<MixerBuffer>> buffers;
    for (int v = 0; v < voices; ++v) {
        auto buffer = noiseBuffer(mixer, formats[v % 4], 44100, random);
        if (v % 3 != 0)
            buffer->setFrequency(30000 + 1000 * (v % 20));
        buffer->setVolume(-1200);
        buffer->setPan((v % 5 - 2) * 2000);
        buffer->play(true);
        buffers.push_back(buffer);
    }
    std::vector<int16_t> out(2 * kPeriod);
    // Past the start latency, so every voice sounds during the measurement.
    for (int i = 0; i < 4; ++i) {
        clock.advance(std::chrono::nanoseconds(kPeriod * 1000000000ll / kRate));
        mixer.render(out.data(), kPeriod);
    }
    const uint64_t periods = static_cast<uint64_t>(seconds * kRate / kPeriod);
    const double before = threadCpuSeconds();
    for (uint64_t i = 0; i < periods; ++i) {
        clock.advance(std::chrono::nanoseconds(kPeriod * 1000000000ll / kRate));
        mixer.render(out.data(), kPeriod);
    }
    const double cpu = threadCpuSeconds() - before;
    return cpu / (double(periods) * kPeriod / kRate);
}

struct Deviation {
    double maxMs = 0;
    double rmsMs = 0;
    uint64_t late = 0;
};

// 64 hits 120 ms apart, played through a simulated device that pulls 1024
// frames per period with its callbacks `jitterMs` early or late at random,
// its clock running `drift` (a fraction) fast against the steady clock.
// Sample-accurate: each play is called at its own moment.  Snapped: the
// play waits for the next callback, as a flag read in the callback would.
Deviation startDeviation(bool snapped, double jitterMs, double drift)
{
    ManualClock clock;
    const auto origin = clock.now();
    SoundMixer mixer(clock.function());
    auto hit = mixer.createBuffer(PcmFormat::make(44100, 16, 1), 2 * 200, MixerFlags::ControlAll);
    {
        void* region = nullptr;
        uint32_t size = 0;
        hit->lock(0, 400, &region, &size, nullptr, nullptr);
        std::vector<int16_t> ones(200, 10000);
        std::memcpy(region, ones.data(), size);
        hit->unlock(region, size);
    }
    auto at = [&](double seconds) { clock.set(origin + std::chrono::nanoseconds(std::llround(seconds * 1e9))); };

    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-jitterMs * 1e-3, jitterMs * 1e-3);
    const int hits = 64;
    const double tick = 0.120;
    const double firstHit = 0.2137;
    std::vector<double> stamps;
    std::vector<int16_t> out;
    double lastCallback = -1;
    int next = 0;
    const double deviceRate = kRate * (1.0 + drift);
    for (uint64_t period = 0; next < hits || period * kPeriod < (firstHit + hits * tick + 0.2) * deviceRate; ++period) {
        const double callback = std::max(lastCallback + 1e-6, double(period) * kPeriod / deviceRate + jitter(random));
        while (next < hits && firstHit + next * tick < callback) {
            const double stamp = firstHit + next * tick;
            at(snapped ? callback : stamp);
            hit->stop();
            hit->setCurrentPosition(0);
            hit->play(false);
            stamps.push_back(stamp);
            ++next;
        }
        at(callback);
        lastCallback = callback;
        const size_t offset = out.size();
        out.resize(offset + 2 * kPeriod);
        mixer.render(out.data() + offset, kPeriod);
    }

    std::vector<double> onsets;
    size_t frame = 0;
    for (size_t k = 0; k < stamps.size(); ++k) {
        while (frame < out.size() / 2 && out[2 * frame] == 0)
            ++frame;
        if (frame >= out.size() / 2)
            break;
        onsets.push_back(double(frame));
        frame += 1000;
    }
    // Gaps between consecutive hits against their mean (which takes out the
    // device clock's rate).
    std::vector<double> gaps;
    for (size_t k = 1; k < onsets.size(); ++k)
        gaps.push_back((onsets[k] - onsets[k - 1]) * 1000.0 / deviceRate);
    double mean = 0;
    for (double gap : gaps)
        mean += gap / double(gaps.size());
    Deviation d;
    double sum = 0;
    for (double gap : gaps) {
        d.maxMs = std::max(d.maxMs, std::fabs(gap - mean));
        sum += (gap - mean) * (gap - mean);
    }
    d.rmsMs = std::sqrt(sum / double(gaps.size()));
    d.late = mixer.lateStarts();
    return d;
}

} // namespace

int main()
{
    std::printf("Mixer CPU time per second of output (1024-frame pulls, 2/3 of voices resampled)\n");
    for (const int voices : {6, 32, 128}) {
        const double ratio = cpuPerSecond(voices, 20.0);
        std::printf("  %3d voices: %6.3f %% of one core  (ratio to real time %.5f)\n", voices, ratio * 100, ratio);
    }

    std::printf("\nStart accuracy, 64 plays 120 ms apart from 0.21 s after the device opened:\n"
                "gaps between consecutive hits against their mean\n");
    const struct {
        double jitterMs, drift;
    } devices[] = {{0, 0}, {2, 0}, {5, 0}, {2, 0.0001}, {0, 0.01}, {2, 0.01}};
    for (const auto& device : devices) {
        const Deviation exact = startDeviation(false, device.jitterMs, device.drift);
        const Deviation snapped = startDeviation(true, device.jitterMs, device.drift);
        std::printf("  callback jitter +-%.0f ms, device clock %+.2f %%: stamped max %.3f ms rms %.3f ms late %llu | "
                    "snapped to period (baseline) max %.3f ms rms %.3f ms\n",
                    device.jitterMs, device.drift * 100, exact.maxMs, exact.rmsMs,
                    static_cast<unsigned long long>(exact.late), snapped.maxMs, snapped.rmsMs);
    }
    return 0;
}
