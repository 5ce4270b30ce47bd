#include "render/WindowedMix.h"

#include "common/Errors.h"
#include "render/MixMath.h"
#include "render/WavAudio.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dt {

using namespace wavaudio;

namespace {

// Frames of output mixed at a time: small enough to stay in the
// processor's cache while every hit over it is added.
constexpr int64_t WindowFrames = 1 << 16;
// Contributions kept ready for reuse between hits, at most this many bytes.
constexpr int64_t ReadyBudget = 8 << 20;
// How often the poll runs while mixing.
constexpr auto PollInterval = std::chrono::milliseconds(4);

// The source as one hit hears it: the two channels a stereo destination
// reads of it, sample by sample as the WAV class hands them out.
struct Variant {
    std::vector<int16_t> left;
    std::vector<int16_t> right;
    int64_t count = 0;
    int64_t length = 0; // destination frames
    double ratio = 0;
};

struct Hit {
    int64_t start;
    uint8_t variant;
    uint8_t volume;
};

// The contributions of one variant at one volume.
struct Ready {
    bool admitted = false;
    bool computed = false;
    std::vector<int16_t> narrow;
    std::vector<int32_t> wide;
};

struct Pass {
    RenderInstrument instrument;
    PanGains gains;
    std::vector<Variant> variants;
    std::vector<double> volumes;
    std::vector<Hit> hits;
    std::vector<Ready> ready; // variant * volumes.size() + volume
    size_t cursor = 0;
    int64_t longest = 0;
    // Hits come in the order of their steps, which is the order of time
    // unless a tempo was negative; then every window looks at every hit.
    bool inTimeOrder = true;
};

Variant decode(TWave& source, const RenderInstrument& instrument, int32_t rate)
{
    Variant variant;
    variant.count = std::max<int64_t>(source.SampleCount, 0);
    variant.length = mixLength(rate, variant.count, source.SampleRate, hitFrequency(instrument, source));
    if (variant.length <= 0)
        return variant;
    variant.ratio = static_cast<double>(variant.length) / static_cast<double>(variant.count);
    variant.left.resize(static_cast<size_t>(variant.count));
    variant.right.resize(static_cast<size_t>(variant.count));
    for (int64_t f = 0; f < variant.count; ++f) {
        variant.left[static_cast<size_t>(f)] = static_cast<int16_t>(source.GetSample(0, f));
        variant.right[static_cast<size_t>(f)] = static_cast<int16_t>(source.GetSample(1, f));
    }
    return variant;
}

int32_t sampleAt(const std::vector<int16_t>& samples, int64_t frame)
{
    return frame >= 0 && frame < static_cast<int64_t>(samples.size()) ? samples[static_cast<size_t>(frame)] : 0;
}

void contributions(const Variant& variant, double volume, const PanGains& gains, int64_t from, int64_t to,
                   int32_t* out)
{
    for (int64_t k = from; k < to; ++k) {
        const Interpolation at = interpolate(k, variant.ratio, variant.count);
        *out++ = contribution(sampleAt(variant.left, at.i0), sampleAt(variant.left, at.i1), at.w0, at.w1, volume,
                              gains.left);
        *out++ = contribution(sampleAt(variant.right, at.i0), sampleAt(variant.right, at.i1), at.w0, at.w1,
                              volume, gains.right);
    }
}

void computeReady(Ready& ready, const Variant& variant, double volume, const PanGains& gains,
                  std::vector<int32_t>& scratch)
{
    const int64_t piece = static_cast<int64_t>(scratch.size() / 2);
    ready.narrow.reserve(static_cast<size_t>(variant.length) * 2);
    for (int64_t from = 0; from < variant.length; from += piece) {
        const int64_t to = std::min(variant.length, from + piece);
        contributions(variant, volume, gains, from, to, scratch.data());
        const auto values = scratch.begin() + (to - from) * 2;
        const bool fits = std::all_of(scratch.begin(), values, [](int32_t v) {
            return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
        });
        if (fits && ready.wide.empty()) {
            ready.narrow.insert(ready.narrow.end(), scratch.begin(), values);
            continue;
        }
        if (ready.wide.empty()) {
            ready.wide.assign(ready.narrow.begin(), ready.narrow.end());
            std::vector<int16_t>().swap(ready.narrow);
        }
        ready.wide.insert(ready.wide.end(), scratch.begin(), values);
    }
    ready.computed = true;
}

// Keeps ready the contributions that the most samples of the song add, as
// far as the budget goes; the others are worked out for each hit.
void admitReady(std::vector<Pass>& passes)
{
    struct Use {
        Ready* ready;
        int64_t frames;
        int64_t bytes;
    };
    std::vector<Use> uses;
    for (Pass& pass : passes) {
        std::vector<int64_t> frames(pass.ready.size(), 0);
        for (const Hit& hit : pass.hits)
            frames[hit.variant * pass.volumes.size() + hit.volume] += pass.variants[hit.variant].length;
        for (size_t r = 0; r < pass.ready.size(); ++r) {
            const int64_t length = pass.variants[r / pass.volumes.size()].length;
            if (frames[r] > length)
                uses.push_back({&pass.ready[r], frames[r], length * 2 * static_cast<int64_t>(sizeof(int16_t))});
        }
    }
    std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return a.frames > b.frames; });
    int64_t budget = ReadyBudget;
    for (const Use& use : uses) {
        if (use.bytes > budget)
            continue;
        use.ready->admitted = true;
        budget -= use.bytes;
    }
}

void writeWindow(TWave& output, int64_t firstFrame, const std::vector<int16_t>& samples, int64_t frames)
{
    const auto count = static_cast<size_t>(frames * 2);
    FileStream& file = *output.FileData();
    file.SetPosition(firstFrame * 4);
    if constexpr (std::endian::native == std::endian::little) {
        file.WriteBuffer(samples.data(), static_cast<int64_t>(count * sizeof(int16_t)));
    } else {
        std::vector<uint8_t> bytes(count * 2);
        for (size_t i = 0; i < count; ++i) {
            const auto value = static_cast<uint16_t>(samples[i]);
            bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
        }
        file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
}

} // namespace

void mixClipped(int16_t* samples, const int16_t* add, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Saturating at -32768 and then raising to -32767 is clipping to
    // -32767 .. 32767, as both sides are 16-bit values.
    const __m128i floor = _mm_set1_epi16(SampleMin);
    for (; i + 8 <= count; i += 8) {
        const __m128i have = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
        const __m128i more = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + i), _mm_max_epi16(_mm_adds_epi16(have, more), floor));
    }
#endif
    for (; i < count; ++i)
        samples[i] = static_cast<int16_t>(clipSample(samples[i] + add[i]));
}

void mixClipped(int16_t* samples, const int32_t* add, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(clipSample(samples[i] + add[i]));
}

bool mixByWindows(const std::vector<std::string>& sequence, const std::vector<std::string>& instrumentList,
                  const std::vector<RenderInstrument>& instruments, TWave& output, TWave& source,
                  const MixPoll& poll)
{
    if (!output.UseFile() || !output.FileData() || output.Channels != 2 || output.BitsPerSample != 16
        || output.BlockAlign != 4)
        throw std::logic_error("the windowed mix writes a file-backed 16-bit stereo image");

    std::vector<Pass> passes(instruments.size());
    std::vector<int> passOf(instrumentList.size(), -1);
    for (size_t p = 0; p < instruments.size(); ++p) {
        passes[p].instrument = instruments[p];
        passes[p].gains = panGains(instruments[p].pan);
        const int index = instruments[p].index;
        if (index >= 0 && index < static_cast<int>(passOf.size()) && passOf[static_cast<size_t>(index)] < 0)
            passOf[static_cast<size_t>(index)] = static_cast<int>(p);
    }
    std::unordered_map<std::string, int> indexOf;
    for (size_t i = 0; i < instrumentList.size(); ++i)
        indexOf.emplace(instrumentList[i], static_cast<int>(i));

    // Every hit of the song, with the time of its step, once.
    struct Found {
        double time;
        double volume;
    };
    std::vector<std::vector<Found>> found(passes.size());
    PlaySequenceWalk walk;
    do {
        const std::string item = walk.take(sequence);
        const auto at = indexOf.find(blankLevel(item));
        if (at != indexOf.end() && passOf[static_cast<size_t>(at->second)] >= 0) {
            const auto p = static_cast<size_t>(passOf[static_cast<size_t>(at->second)]);
            const RenderInstrument& instrument = passes[p].instrument;
            found[p].push_back({walk.time(), hitVolume(instrument, instrument.kit ? renderLevel(item) : 0)});
        }
        walk.finishItem();
    } while (!walk.ended());

    // Each pass's sound, as its first hit and as every later hit loads it.
    const int64_t maxFrames = MaxDataBytes / output.BlockAlign;
    int64_t end = 0;
    for (size_t p = 0; p < passes.size(); ++p) {
        Pass& pass = passes[p];
        if (found[p].empty())
            continue;
        source.LoadFromFile(pass.instrument.sourceFile);
        pass.variants.push_back(decode(source, pass.instrument, output.SampleRate));
        if (found[p].size() > 1) {
            const TWave first = source;
            source.LoadFromFile(pass.instrument.sourceFile);
            if (!source.SameContent(first))
                pass.variants.push_back(decode(source, pass.instrument, output.SampleRate));
        }
        for (const Variant& variant : pass.variants)
            pass.longest = std::max(pass.longest, variant.length);

        pass.hits.reserve(found[p].size());
        for (size_t h = 0; h < found[p].size(); ++h) {
            const Found& hit = found[p][h];
            const auto variant = static_cast<uint8_t>(h > 0 && pass.variants.size() > 1 ? 1 : 0);
            auto volume = std::find(pass.volumes.begin(), pass.volumes.end(), hit.volume) - pass.volumes.begin();
            if (volume == static_cast<ptrdiff_t>(pass.volumes.size()))
                pass.volumes.push_back(hit.volume);
            const int64_t start = startFrame(output.AvgBytesPerSec, output.BlockAlign, hit.time);
            const int64_t length = pass.variants[variant].length;
            if (length > 0) {
                if (start > maxFrames || length > maxFrames - start)
                    throw EWriteError("The rendered sound is too long for one WAV file (4 GB at most)");
                end = std::max(end, start + length);
            }
            if (!pass.hits.empty() && start < pass.hits.back().start)
                pass.inTimeOrder = false;
            pass.hits.push_back({start, variant, static_cast<uint8_t>(volume)});
        }
        pass.ready.resize(pass.variants.size() * pass.volumes.size());
        std::vector<Found>().swap(found[p]);
    }
    admitReady(passes);

    std::vector<int16_t> window(static_cast<size_t>(WindowFrames) * 2);
    std::vector<int32_t> scratch(static_cast<size_t>(WindowFrames) * 2);
    auto lastPoll = std::chrono::steady_clock::now();
    if (poll && !poll(0.0, passes.empty() ? std::string() : passes.front().instrument.label))
        return false;

    for (int64_t first = 0; first < end; first += WindowFrames) {
        const int64_t frames = std::min(WindowFrames, end - first);
        std::fill(window.begin(), window.begin() + frames * 2, 0);
        for (Pass& pass : passes) {
            while (pass.inTimeOrder && pass.cursor < pass.hits.size()
                   && pass.hits[pass.cursor].start + pass.longest <= first)
                ++pass.cursor;
            for (size_t h = pass.cursor; h < pass.hits.size(); ++h) {
                const Hit& hit = pass.hits[h];
                if (hit.start >= first + frames) {
                    if (pass.inTimeOrder)
                        break;
                    continue;
                }
                const Variant& variant = pass.variants[hit.variant];
                const int64_t from = std::max(hit.start, first);
                const int64_t to = std::min(hit.start + variant.length, first + frames);
                if (from >= to)
                    continue;
                int16_t* samples = window.data() + (from - first) * 2;
                const auto count = static_cast<size_t>(to - from) * 2;
                const int64_t k = from - hit.start;
                Ready& ready = pass.ready[hit.variant * pass.volumes.size() + hit.volume];
                const double volume = pass.volumes[hit.volume];
                if (ready.admitted && !ready.computed)
                    computeReady(ready, variant, volume, pass.gains, scratch);
                if (ready.computed && !ready.narrow.empty()) {
                    mixClipped(samples, ready.narrow.data() + k * 2, count);
                } else if (ready.computed) {
                    mixClipped(samples, ready.wide.data() + k * 2, count);
                } else {
                    contributions(variant, volume, pass.gains, k, k + (to - from), scratch.data());
                    mixClipped(samples, scratch.data(), count);
                }
                const auto now = std::chrono::steady_clock::now();
                if (poll && now - lastPoll >= PollInterval) {
                    lastPoll = now;
                    if (!poll(static_cast<double>(first) / static_cast<double>(end), pass.instrument.label)) {
                        output.FlushWindow();
                        return false;
                    }
                }
            }
        }
        writeWindow(output, first, window, frames);
        // Short sounds mix so fast that the clock alone might never ask.
        lastPoll = std::chrono::steady_clock::now();
        const double done = static_cast<double>(first + frames) / static_cast<double>(end);
        if (poll && !poll(done, passes.back().instrument.label)) {
            output.FlushWindow();
            return false;
        }
    }
    output.FlushWindow();
    if (poll)
        poll(1.0, passes.empty() ? std::string() : passes.back().instrument.label);
    return true;
}

} // namespace dt
