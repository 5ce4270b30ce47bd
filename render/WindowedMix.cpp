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

// Two channels of samples, the right one possibly sharing the left one's
// storage: a mono sound read as stereo is the same samples one frame ahead
// on the right, and a centred sound is often the same on both sides.
template <typename T> struct Planes {
    std::vector<T> left;
    std::vector<T> right;
    // Where the right channel starts in `left` when it has no storage of
    // its own: 0 (the same samples) or 1 (one frame ahead).
    int rightInLeft = -1;

    const T* rightData() const { return rightInLeft < 0 ? right.data() : left.data() + rightInLeft; }
    bool empty() const { return left.empty(); }

    // Lets the right channel share the left one's storage where it can;
    // `frames` is the length of both.
    void share(size_t frames)
    {
        if (right.size() != frames || left.size() != frames || frames == 0)
            return;
        if (right == left) {
            rightInLeft = 0;
        } else if (std::equal(right.begin(), right.end() - 1, left.begin() + 1)) {
            left.push_back(right.back());
            rightInLeft = 1;
        } else {
            return;
        }
        std::vector<T>().swap(right);
    }
};

// The source as one hit hears it: the two channels a stereo destination
// reads of it, sample by sample as the WAV class hands them out.
struct Variant {
    Planes<int16_t> samples;
    int64_t count = 0;
    int64_t length = 0; // destination frames
    double ratio = 0;
};

struct Hit {
    int32_t start;
    uint8_t variant; // 0 for the pass's first hit, 1 for the later ones
    uint8_t volume;
};

// The contributions of one variant at one volume, 16-bit when they fit.
struct Ready {
    bool admitted = false;
    bool computed = false;
    Planes<int16_t> narrow;
    Planes<int32_t> wide;
};

struct Pass {
    RenderInstrument instrument;
    PanGains gains;
    std::vector<Variant> variants;
    std::vector<double> volumes;
    std::vector<Hit> hits;
    std::vector<Ready> ready; // by variant * volumes.size() + volume
    size_t cursor = 0;
    int64_t longest = 0;
    // Hits come in the order of their steps, which is the order of time:
    // every tempo is positive.
    // Hits and ready contributions still to be worked out from the decoded
    // sound; at 0 it is dropped.
    int64_t needsSource = 0;
    // Hits too late for a WAV file, by variant: an error if they sound.
    bool beyond[2] = {false, false};

    const Variant& variantOf(const Hit& hit) const
    {
        return variants[std::min<size_t>(hit.variant, variants.size() - 1)];
    }
    Ready& readyOf(const Hit& hit)
    {
        return ready[std::min<size_t>(hit.variant, variants.size() - 1) * volumes.size() + hit.volume];
    }
    void sourceServed()
    {
        if (--needsSource == 0)
            for (Variant& variant : variants)
                variant.samples = {};
    }
};

Variant decode(TWave& source, const RenderInstrument& instrument, int32_t rate)
{
    Variant variant;
    variant.count = std::max<int64_t>(source.SampleCount, 0);
    variant.length = mixLength(rate, variant.count, source.SampleRate, hitFrequency(instrument, source));
    if (variant.length <= 0)
        return variant;
    variant.ratio = static_cast<double>(variant.length) / static_cast<double>(variant.count);
    const auto count = static_cast<size_t>(variant.count);
    variant.samples.left.resize(count);
    variant.samples.right.resize(count);
    for (size_t f = 0; f < count; ++f) {
        variant.samples.left[f] = static_cast<int16_t>(source.GetSample(0, static_cast<int64_t>(f)));
        variant.samples.right[f] = static_cast<int16_t>(source.GetSample(1, static_cast<int64_t>(f)));
    }
    variant.samples.share(count);
    return variant;
}

int32_t sampleAt(const int16_t* samples, int64_t count, int64_t frame)
{
    return frame >= 0 && frame < count ? samples[frame] : 0;
}

// Contributions of destination frames from .. to - 1 of a hit, per channel.
void contributions(const Variant& variant, double volume, const PanGains& gains, int64_t from, int64_t to,
                   int32_t* left, int32_t* right)
{
    if (variant.samples.empty())
        throw std::logic_error("a decoded sound was dropped while still needed");
    const int16_t* l = variant.samples.left.data();
    const int16_t* r = variant.samples.rightData();
    const int64_t count = variant.count;
    for (int64_t k = from; k < to; ++k) {
        const Interpolation at = interpolate(k, variant.ratio, count);
        *left++ = contribution(sampleAt(l, count, at.i0), sampleAt(l, count, at.i1), at.w0, at.w1, volume, gains.left);
        *right++ =
            contribution(sampleAt(r, count, at.i0), sampleAt(r, count, at.i1), at.w0, at.w1, volume, gains.right);
    }
}

bool fits16(int32_t value)
{
    return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

void computeReady(Ready& ready, const Variant& variant, double volume, const PanGains& gains,
                  std::vector<int32_t>& scratch)
{
    const auto length = static_cast<size_t>(variant.length);
    const size_t piece = scratch.size() / 2;
    ready.narrow.left.reserve(length);
    ready.narrow.right.reserve(length);
    for (size_t from = 0; from < length; from += piece) {
        const size_t to = std::min(length, from + piece);
        int32_t* left = scratch.data();
        int32_t* right = scratch.data() + piece;
        contributions(variant, volume, gains, static_cast<int64_t>(from), static_cast<int64_t>(to), left, right);
        const size_t n = to - from;
        const bool narrow =
            ready.wide.empty() && std::all_of(left, left + n, fits16) && std::all_of(right, right + n, fits16);
        if (narrow) {
            ready.narrow.left.insert(ready.narrow.left.end(), left, left + n);
            ready.narrow.right.insert(ready.narrow.right.end(), right, right + n);
            continue;
        }
        if (ready.wide.empty()) {
            ready.wide.left.assign(ready.narrow.left.begin(), ready.narrow.left.end());
            ready.wide.right.assign(ready.narrow.right.begin(), ready.narrow.right.end());
            ready.narrow = {};
            ready.wide.left.reserve(length);
            ready.wide.right.reserve(length);
        }
        ready.wide.left.insert(ready.wide.left.end(), left, left + n);
        ready.wide.right.insert(ready.wide.right.end(), right, right + n);
    }
    ready.narrow.share(length);
    ready.wide.share(length);
    ready.computed = true;
}

// Keeps ready the contributions that the most samples of the song add, as
// far as the budget goes; the others are worked out for each hit.
void admitReady(std::vector<Pass>& passes)
{
    struct Use {
        Pass* pass;
        Ready* ready;
        int64_t frames;
        int64_t bytes;
    };
    std::vector<Use> uses;
    for (Pass& pass : passes) {
        std::vector<int64_t> frames(pass.ready.size(), 0);
        for (const Hit& hit : pass.hits)
            frames[static_cast<size_t>(&pass.readyOf(hit) - pass.ready.data())] += pass.variantOf(hit).length;
        for (size_t r = 0; r < pass.ready.size(); ++r) {
            const int64_t length = pass.variants[r / pass.volumes.size()].length;
            // Contributions that only one hit adds are worked out once anyway.
            if (frames[r] > length)
                uses.push_back({&pass, &pass.ready[r], frames[r], length * 2 * static_cast<int64_t>(sizeof(int16_t))});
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
    for (Pass& pass : passes) {
        for (const Ready& ready : pass.ready)
            pass.needsSource += ready.admitted ? 1 : 0;
        for (const Hit& hit : pass.hits)
            pass.needsSource += pass.readyOf(hit).admitted ? 0 : 1;
        if (pass.needsSource == 0)
            for (Variant& variant : pass.variants)
                variant.samples = {};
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

void mixClipped(int16_t* samples, const int16_t* left, const int16_t* right, size_t frames)
{
    size_t f = 0;
#if defined(__SSE2__)
    // Saturating at -32768 and then raising to -32767 is clipping to
    // -32767 .. 32767, as both sides are 16-bit values.
    const __m128i floor = _mm_set1_epi16(SampleMin);
    for (; f + 8 <= frames; f += 8) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + f));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + f));
        auto* out = reinterpret_cast<__m128i*>(samples + 2 * f);
        const __m128i low = _mm_adds_epi16(_mm_loadu_si128(out), _mm_unpacklo_epi16(l, r));
        const __m128i high = _mm_adds_epi16(_mm_loadu_si128(out + 1), _mm_unpackhi_epi16(l, r));
        _mm_storeu_si128(out, _mm_max_epi16(low, floor));
        _mm_storeu_si128(out + 1, _mm_max_epi16(high, floor));
    }
#endif
    for (; f < frames; ++f) {
        samples[2 * f] = static_cast<int16_t>(clipSample(samples[2 * f] + left[f]));
        samples[2 * f + 1] = static_cast<int16_t>(clipSample(samples[2 * f + 1] + right[f]));
    }
}

void mixClipped(int16_t* samples, const int32_t* left, const int32_t* right, size_t frames)
{
    for (size_t f = 0; f < frames; ++f) {
        samples[2 * f] = static_cast<int16_t>(clipSample(samples[2 * f] + left[f]));
        samples[2 * f + 1] = static_cast<int16_t>(clipSample(samples[2 * f + 1] + right[f]));
    }
}

bool mixByWindows(const music::Timeline& song, int kitLastIndex, const std::vector<RenderInstrument>& instruments,
                  TWave& output, TWave& source, const MixPoll& poll)
{
    if (!output.UseFile() || !output.FileData() || output.Channels != 2 || output.BitsPerSample != 16
        || output.BlockAlign != 4)
        throw std::logic_error("the windowed mix writes a file-backed 16-bit stereo image");
    const int64_t maxFrames = MaxDataBytes / output.BlockAlign;

    std::vector<Pass> passes(instruments.size());
    std::unordered_map<int, size_t> passOf;
    for (size_t p = 0; p < instruments.size(); ++p) {
        passes[p].instrument = instruments[p];
        passes[p].gains = panGains(instruments[p].pan);
        passOf.emplace(instruments[p].index, p);
    }

    // Every hit of the song, once, at the frame of its step.
    std::vector<int64_t> hitCount(passes.size(), 0);
    StepClock clock;
    for (const music::Step& step : song.steps) {
        for (const music::Hit& songHit : song.hitsOf(step)) {
            const int index = instrumentIndex(songHit, kitLastIndex);
            const auto at = passOf.find(index);
            if (index <= 0 || at == passOf.end())
                continue;
            const size_t p = at->second;
            Pass& pass = passes[p];
            const double volume = hitVolume(pass.instrument, pass.instrument.kit ? songHit.renderLevel() : 0);
            auto slot = std::find(pass.volumes.begin(), pass.volumes.end(), volume) - pass.volumes.begin();
            if (slot == static_cast<ptrdiff_t>(pass.volumes.size()))
                pass.volumes.push_back(volume);
            const int64_t start = startFrame(output.AvgBytesPerSec, output.BlockAlign, clock.time());
            const auto variant = static_cast<uint8_t>(hitCount[p]++ > 0 ? 1 : 0);
            // A hit starting later than maxFrames cannot be held.
            if (start > maxFrames) {
                pass.beyond[variant] = true;
            } else {
                pass.hits.push_back({static_cast<int32_t>(start), variant, static_cast<uint8_t>(slot)});
            }
        }
        clock.next(step);
    }

    // Each pass's sound, as its first hit and as every later hit loads it.
    int64_t end = 0;
    for (size_t p = 0; p < passes.size(); ++p) {
        Pass& pass = passes[p];
        if (hitCount[p] == 0)
            continue;
        source.LoadFromFile(pass.instrument.sourceFile);
        pass.variants.push_back(decode(source, pass.instrument, output.SampleRate));
        if (hitCount[p] > 1) {
            const TWave first = source;
            source.LoadFromFile(pass.instrument.sourceFile);
            if (!source.SameContent(first))
                pass.variants.push_back(decode(source, pass.instrument, output.SampleRate));
        }
        for (const Variant& variant : pass.variants)
            pass.longest = std::max(pass.longest, variant.length);
        const bool tooLate =
            (pass.beyond[0] && pass.variants.front().length > 0) || (pass.beyond[1] && pass.variants.back().length > 0);
        if (tooLate)
            throw EWriteError("The rendered sound is too long for one WAV file (4 GB at most)");
        for (const Hit& hit : pass.hits) {
            const int64_t length = pass.variantOf(hit).length;
            if (length > 0 && length > maxFrames - hit.start)
                throw EWriteError("The rendered sound is too long for one WAV file (4 GB at most)");
            if (length > 0)
                end = std::max(end, hit.start + length);
        }
        pass.ready.resize(pass.variants.size() * pass.volumes.size());
    }
    admitReady(passes);

    std::vector<int16_t> window(static_cast<size_t>(std::min(WindowFrames, std::max<int64_t>(end, 1))) * 2);
    std::vector<int32_t> scratch(static_cast<size_t>(WindowFrames) * 2);
    auto lastPoll = std::chrono::steady_clock::now();
    auto stopped = [&](double done, const std::string& label) {
        if (!poll || poll(done, label))
            return false;
        output.FlushWindow();
        return true;
    };
    if (stopped(0.0, passes.empty() ? std::string() : passes.front().instrument.label))
        return false;

    for (int64_t first = 0; first < end; first += WindowFrames) {
        const int64_t frames = std::min(WindowFrames, end - first);
        std::fill(window.begin(), window.begin() + frames * 2, 0);
        for (Pass& pass : passes) {
            while (pass.cursor < pass.hits.size() && pass.hits[pass.cursor].start + pass.longest <= first)
                ++pass.cursor;
            for (size_t h = pass.cursor; h < pass.hits.size(); ++h) {
                const Hit& hit = pass.hits[h];
                if (hit.start >= first + frames)
                    break;
                const Variant& variant = pass.variantOf(hit);
                const int64_t from = std::max<int64_t>(hit.start, first);
                const int64_t to = std::min(hit.start + variant.length, first + frames);
                if (from >= to)
                    continue;
                int16_t* samples = window.data() + (from - first) * 2;
                const auto count = static_cast<size_t>(to - from);
                const int64_t k = from - hit.start;
                Ready& ready = pass.readyOf(hit);
                const double volume = pass.volumes[hit.volume];
                if (ready.admitted && !ready.computed) {
                    computeReady(ready, variant, volume, pass.gains, scratch);
                    pass.sourceServed();
                }
                if (!ready.narrow.empty()) {
                    mixClipped(samples, ready.narrow.left.data() + k, ready.narrow.rightData() + k, count);
                } else if (!ready.wide.empty()) {
                    mixClipped(samples, ready.wide.left.data() + k, ready.wide.rightData() + k, count);
                } else {
                    int32_t* left = scratch.data();
                    int32_t* right = scratch.data() + WindowFrames;
                    contributions(variant, volume, pass.gains, k, k + static_cast<int64_t>(count), left, right);
                    mixClipped(samples, left, right, count);
                    if (to == hit.start + variant.length)
                        pass.sourceServed();
                }
                const auto now = std::chrono::steady_clock::now();
                if (now - lastPoll >= PollInterval) {
                    lastPoll = now;
                    if (stopped(static_cast<double>(first) / static_cast<double>(end), pass.instrument.label))
                        return false;
                }
            }
        }
        writeWindow(output, first, window, frames);
        // Short sounds mix so fast that the clock alone might never ask.
        lastPoll = std::chrono::steady_clock::now();
        if (stopped(static_cast<double>(first + frames) / static_cast<double>(end), passes.back().instrument.label))
            return false;
    }
    output.FlushWindow();
    if (poll)
        poll(1.0, passes.empty() ? std::string() : passes.back().instrument.label);
    return true;
}

} // namespace dt
