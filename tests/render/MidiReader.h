/*
 * Parses a Standard MIDI File held in a byte string into a MidiFile: header fields, each track's
 * name, the tempo map, every sounding note-on and a count of note-offs. readMidi walks the tracks
 * in order with one shared cursor and a running status, and collects note-ons as raw ticks. Only
 * after every track has been read does it turn each tick into milliseconds. A bad header or chunk
 * returns early, with valid still false.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace dt::test {

// A small reader of Standard MIDI Files, independent of the writer, for
// checking what another sequencer would play: every note-on with its track,
// channel, note, velocity, tick and time in milliseconds (through the tempo
// map of every track, as type 1 files have it).
struct MidiNote {
    int track;
    int channel; // 1 .. 16
    int note;
    int velocity;
    int64_t tick;
    double ms;
};

struct MidiFile {
    bool valid = false;
    int format = -1;
    int tracks = 0;
    int division = 0;
    std::vector<std::string> trackNames;
    std::map<int64_t, int64_t> tempos; // tick -> microseconds per quarter
    std::vector<MidiNote> notes;       // note-ons with a velocity, by track then time
    // Counts note-offs together with note-ons of velocity 0, since the reader treats the two
    // alike.
    int noteOffs = 0;
    // Becomes false once any track lacks its end event, or ends it before the chunk's declared
    // length.
    bool everyTrackEnds = true;
};

inline MidiFile readMidi(const std::string& bytes)
{
    MidiFile midi;
    size_t at = 0;
    auto need = [&](size_t n) { return at + n <= bytes.size(); };
    auto byte = [&]() -> int { return need(1) ? static_cast<uint8_t>(bytes[at++]) : -1; };
    auto big = [&](int n) {
        int64_t value = 0;
        for (int i = 0; i < n; ++i)
            value = value << 8 | (byte() & 0xFF);
        return value;
    };
    // Reads a variable-length number: seven bits per byte, with the high bit set on every byte but
    // the last, and at most four bytes. For example 0x81 0x00 gives 128. A longer run or truncated
    // input gives -1.
    auto variable = [&] {
        int64_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int b = byte();
            if (b < 0)
                return int64_t(-1);
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return value;
        }
        return int64_t(-1);
    };
    if (bytes.compare(0, 4, "MThd") != 0)
        return midi;
    at = 4;
    if (big(4) != 6)
        return midi;
    midi.format = static_cast<int>(big(2));
    midi.tracks = static_cast<int>(big(2));
    midi.division = static_cast<int>(big(2));
    struct Raw {
        int track;
        int channel, note, velocity;
        int64_t tick;
    };
    std::vector<Raw> raw;
    for (int track = 0; track < midi.tracks; ++track) {
        if (!need(8) || bytes.compare(at, 4, "MTrk") != 0)
            return midi;
        at += 4;
        // The end comes from the declared length, so after the loop the cursor can jump there
        // whatever the events consumed.
        const size_t end = at + static_cast<size_t>(big(4));
        if (end > bytes.size())
            return midi;
        int64_t tick = 0;
        int status = 0;
        bool ended = false;
        std::string name;
        while (at < end && !ended) {
            const int64_t delta = variable();
            if (delta < 0)
                return midi;
            tick += delta;
            int first = byte();
            if (first < 0x80) { // running status
                // A data byte where a status was expected reuses the last channel status, so the
                // cursor steps back to read that byte again as data.
                --at;
                first = status;
            } else if (first < 0xF0) {
                status = first;
            }
            if (first == 0xFF) {
                const int type = byte();
                const int64_t length = variable();
                const std::string data = bytes.substr(at, static_cast<size_t>(length));
                at += static_cast<size_t>(length);
                if (type == 0x51 && length == 3)
                    midi.tempos[tick] = (static_cast<uint8_t>(data[0]) << 16) | (static_cast<uint8_t>(data[1]) << 8)
                        | static_cast<uint8_t>(data[2]);
                else if (type == 0x03)
                    name = data;
                else if (type == 0x2F)
                    ended = true;
            } else if (first == 0xF0 || first == 0xF7) {
                at += static_cast<size_t>(variable());
            } else {
                const int kind = first & 0xF0;
                const int a = byte();
                // The 0xC0 and 0xD0 kinds carry one data byte, the other channel kinds two.
                const int b = kind == 0xC0 || kind == 0xD0 ? 0 : byte();
                // The channel is the low nibble plus one, so 0x93 is channel 4. A velocity of 0
                // falls through to the note-off count.
                if (kind == 0x90 && b > 0)
                    raw.push_back({track, (first & 0x0F) + 1, a, b, tick});
                else if (kind == 0x80 || kind == 0x90)
                    ++midi.noteOffs;
            }
        }
        midi.everyTrackEnds = midi.everyTrackEnds && ended && at == end;
        // Resyncs at the declared end, so trailing bytes or an early end event cannot shift the
        // next track.
        at = end;
        midi.trackNames.push_back(name);
    }
    // Sums whole tempo segments before the tick, at 500000 until the first change. For example,
    // division 480 with tempos {0: 500000, 480: 250000} puts tick 960 at 500 + 250 = 750 ms. A
    // change at exactly the tick only affects later ticks, so the loop stops there.
    auto msAt = [&](int64_t tick) {
        double ms = 0;
        int64_t from = 0;
        int64_t tempo = 500000;
        for (const auto& [at, value] : midi.tempos) {
            if (at >= tick)
                break;
            ms += static_cast<double>(at - from) * tempo / midi.division / 1000.0;
            from = at;
            tempo = value;
        }
        return ms + static_cast<double>(tick - from) * tempo / midi.division / 1000.0;
    };
    // Times are filled in only now, because the tempo map must first hold the changes from every
    // track.
    for (const Raw& r : raw)
        midi.notes.push_back({r.track, r.channel, r.note, r.velocity, r.tick, msAt(r.tick)});
    midi.valid = true;
    return midi;
}

} // namespace dt::test
