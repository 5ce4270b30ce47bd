/*
 * Builds a Standard MIDI File in memory. One pass over the timeline's steps moves a tick counter
 * forward one step at a time. Along the way it adds tempo changes to the conductor track, and a
 * note-on and note-off for each hit to the track of that hit's grid channel. putTrack then sorts
 * each track's events, writes them as delta times and closes the track with an end-of-track event.
 * Hits whose instrument is not among song.instruments leave no note.
 */
#include "render/MidiExport.h"

#include "common/Errors.h"
#include "common/Numbers.h"
#include "render/DrumNoteMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace dt {

namespace {

constexpr int kChannels = 6;
constexpr uint8_t kDrumChannel = 9; // MIDI channel 10
constexpr int kNoteTicks = kTicksPerStep / 2;
// A quarter note is four steps of 2 × d ms, which is 8000 × d microseconds; a step delay of 60
// writes 480000, which is 125 beats a minute.
constexpr int64_t kMicrosecondsPerStepDelay = 8000;
// The tempo field holds three bytes. A step delay of 2097 gives 2097 × 8000, which still fits,
// while 2098 × 8000 does not.
constexpr int64_t kMaxTempo = 0xFFFFFF;

struct Event {
    int64_t tick;
    int order; // note-offs before note-ons at the same tick
    std::vector<uint8_t> bytes;
};

void putBig(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// Writes a MIDI variable-length quantity: seven bits per byte, most significant group first, with
// the top bit set on every byte but the last. 200 writes 0x81 0x48. Ten groups cover all 64 bits.
void putVariable(std::vector<uint8_t>& out, uint64_t value)
{
    uint8_t groups[10];
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value > 0);
    while (count > 1)
        out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
    out.push_back(groups[0]);
}

std::vector<uint8_t> metaText(uint8_t type, const std::string& text)
{
    std::vector<uint8_t> bytes{0xFF, type};
    putVariable(bytes, text.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

void putTrack(std::vector<uint8_t>& file, std::vector<Event> events, int64_t endTick)
{
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    // End of track goes at endTick, or at the last event when that is later. The events are
    // already sorted, so every delta is zero or more.
    events.push_back({std::max(endTick, events.empty() ? 0 : events.back().tick), 9, {0xFF, 0x2F, 0x00}});
    std::vector<uint8_t> body;
    int64_t now = 0;
    for (const Event& event : events) {
        putVariable(body, static_cast<uint64_t>(event.tick - now));
        now = event.tick;
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
    }
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putBig(file, body.size(), 4);
    file.insert(file.end(), body.begin(), body.end());
}

uint8_t velocityOf(double gain)
{
    // Rounds half to even, so a gain of 0.5 gives 63.5 and then 64. A gain of 0 would round to 0,
    // which a note-on reads as a note-off, so it is raised to 1.
    return static_cast<uint8_t>(std::clamp<int64_t>(roundHalfEven(gain * 127.0), 1, 127));
}

} // namespace

std::vector<uint8_t> midiFileBytes(const MidiSong& song)
{
    std::unordered_map<int, const RenderInstrument*> instrumentOf;
    for (const RenderInstrument& instrument : song.instruments)
        instrumentOf.emplace(instrument.index, &instrument);

    std::vector<Event> conductor;
    conductor.push_back({0, 0, metaText(0x03, "Drumtide")});
    // Time signature 4/4, with the denominator given as a power of two, 24 MIDI clocks per click
    // and 8 thirty-seconds per quarter.
    conductor.push_back({0, 0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}});
    std::array<std::vector<Event>, kChannels> tracks;

    // A step is a sixteenth note; a pattern's start sets its tempo.
    int64_t tick = 0;
    // -1 is never a real tempo, so the first entry always writes one.
    int64_t lastTempo = -1;
    for (const music::Step& step : song.song.steps) {
        if (step.startsEntry) {
            const int64_t tempo = static_cast<int64_t>(step.tempo) * kMicrosecondsPerStepDelay;
            if (tempo <= 0 || tempo > kMaxTempo)
                throw Exception("A tempo of " + intToStr(step.tempo) + " cannot be written to a MIDI file");
            if (tempo != lastTempo) {
                std::vector<uint8_t> bytes{0xFF, 0x51, 0x03};
                putBig(bytes, static_cast<uint64_t>(tempo), 3);
                conductor.push_back({tick, 1, bytes});
                lastTempo = tempo;
            }
        }
        for (const music::Hit& hit : song.song.hitsOf(step)) {
            const int index = instrumentIndex(hit, song.kitLastIndex);
            const auto instrument = instrumentOf.find(index);
            if (index <= 0 || instrument == instrumentOf.end())
                continue;
            const RenderInstrument& sound = *instrument->second;
            const auto note = static_cast<uint8_t>(drumNoteOf(sound.index, song.instrumentList, song.kitLastIndex));
            const uint8_t velocity = velocityOf(hitVolume(sound, sound.kit ? hit.renderLevel() : 0));
            auto& track = tracks[static_cast<size_t>(hit.channel - 1)];
            track.push_back({tick, 1, {static_cast<uint8_t>(0x90 | kDrumChannel), note, velocity}});
            track.push_back({tick + kNoteTicks, 0, {static_cast<uint8_t>(0x80 | kDrumChannel), note, 0}});
        }
        tick += kTicksPerStep;
    }

    std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    putBig(file, 1 + kChannels, 2);
    putBig(file, kTicksPerQuarter, 2);
    putTrack(file, conductor, tick);
    for (int channel = 0; channel < kChannels; ++channel) {
        // The copy gets a track name at tick 0 with order 0. Stable sorting keeps it ahead of the
        // note-ons at tick 0, and no note-off falls at tick 0.
        std::vector<Event> events = tracks[static_cast<size_t>(channel)];
        events.insert(events.begin(), {0, 0, metaText(0x03, "Channel " + intToStr(channel + 1))});
        putTrack(file, std::move(events), tick);
    }
    return file;
}

} // namespace dt
