/*
 * Builds each period's MIDI messages for the port's writer thread. Transport calls queue Song
 * Position, Start and Stop into pending_, note step marks and set release frames. period() then
 * merges those with clock ticks, note-ons with their tracked note-offs and a final All Notes Off
 * into messages_, sorted by frame. periodStart_ holds the absolute frame of the next period's
 * first frame, so sounding notes and the next clock tick keep absolute frames across periods.
 * Transport calls take effect at the next period() call.
 */
#include "sound/jack/MidiOutEncoder.h"

#include <algorithm>
#include <cmath>

namespace dt {

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kAllNotesOffController = 123;
constexpr uint8_t kClock = 0xF8;
constexpr uint8_t kStart = 0xFA;
constexpr uint8_t kStop = 0xFC;
constexpr uint8_t kSongPosition = 0xF2;
constexpr uint32_t kSevenBits = 0x7F;
constexpr uint32_t kMsPerSecond = 1000;
// Room kept for note-offs when a period is crowded.
constexpr size_t kNoteOffRoom = MidiOutEncoder::kMaxSounding + 4;

} // namespace

// At 48000 Hz the note length is 48000 * 50 / 1000 = 2400 frames; the channel is clamped to 1 ..
// 16 and kept zero-based (10 becomes 9) for OR-ing into the status byte.
MidiOutEncoder::MidiOutEncoder(uint32_t rate, int channel)
    : noteOffFrames_(rate * kNoteOffMs / kMsPerSecond), channel_(static_cast<uint8_t>(std::clamp(channel, 1, 16) - 1))
{
}

void MidiOutEncoder::queue(uint32_t frame, uint8_t a, uint8_t b, uint8_t c, uint8_t size)
{
    // A full pending_ (2 * kMaxSounding + 4 entries) drops the message without notice.
    if (pendingCount_ == pending_.size())
        return;
    pending_[pendingCount_++] = Message{frame, {a, b, c}, size};
}

void MidiOutEncoder::start(uint32_t frame, uint32_t step, double framesPerStep)
{
    // Song Position Pointer carries the step as two 7-bit bytes, low first: step 200 gives 72 and
    // 1.
    queue(frame, kSongPosition, static_cast<uint8_t>(step & kSevenBits), static_cast<uint8_t>((step >> 7) & kSevenBits),
          3);
    queue(frame, kStart, 0, 0, 1);
    running_ = true;
    framesPerStep_ = framesPerStep;
    // An absolute frame, so the first tick lands on Start's frame in the next period.
    nextClock_ = static_cast<double>(periodStart_ + frame);
}

void MidiOutEncoder::step(uint32_t frame, double framesPerStep)
{
    // Steps past kMaxSteps (64) in one period are dropped.
    if (stepCount_ < steps_.size())
        steps_[stepCount_++] = StepMark{frame, framesPerStep};
}

void MidiOutEncoder::setChannel(int channel)
{
    const auto wanted = static_cast<uint8_t>(std::clamp(channel, 1, 16) - 1);
    if (wanted == channel_)
        return;
    // Runs before channel_ changes, so allNotesOff records the old channel and the All Notes Off
    // goes out on it.
    allNotesOff(0);
    channel_ = wanted;
}

void MidiOutEncoder::stop(uint32_t frame)
{
    if (running_) {
        queue(frame, kStop, 0, 0, 1);
        // Stop is sent only while running, but the sounding notes are released either way; stopAt_
        // cuts the clock in period().
        stopAt_ = frame;
    }
    releaseAll(frame);
}

void MidiOutEncoder::allNotesOff(uint32_t frame)
{
    releaseAll(frame);
    // min keeps the earliest frame when it is asked twice before a period.
    allNotesOffAt_ = std::min(allNotesOffAt_, frame);
    allNotesOffChannel_ = channel_;
}

void MidiOutEncoder::clockUntil(uint64_t end)
{
    // At 44100 Hz and 120 BPM a step is 5512.5 frames, so ticks fall 918.75 frames apart; a zero
    // or negative tempo sends no clock.
    const double clockFrames = framesPerStep_ / kClocksPerStep;
    if (clockFrames <= 0.0)
        return;
    for (;;) {
        // Each tick is rounded from the unrounded running sum, so rounding never accumulates.
        const auto tick = static_cast<uint64_t>(std::llround(nextClock_));
        if (tick >= end)
            break;
        add(static_cast<uint32_t>(tick - periodStart_), kClock, 0, 0, 1);
        nextClock_ += clockFrames;
    }
}

void MidiOutEncoder::add(uint32_t frame, uint8_t a, uint8_t b, uint8_t c, uint8_t size, bool essential)
{
    // Non-essential messages (note-ons, clock) stop at 512 - 132 = 380, leaving 132 slots for
    // note-offs and transport messages.
    const size_t room = essential ? messages_.size() : messages_.size() - kNoteOffRoom;
    if (messageCount_ >= room)
        return;
    messages_[messageCount_++] = Message{frame, {a, b, c}, size};
}

MidiOutEncoder::Messages MidiOutEncoder::period(uint32_t frames, const MidiOutHit* hits, size_t count)
{
    messageCount_ = 0;
    // Queued frames beyond the period are pulled onto its last frame; a zero-frame period uses 0.
    const uint32_t last = frames > 0 ? frames - 1 : 0;
    for (size_t k = 0; k < pendingCount_; ++k) {
        const Message& m = pending_[k];
        add(std::min(m.frame, last), m.bytes[0], m.bytes[1], m.bytes[2], m.size, true);
    }
    pendingCount_ = 0;

    const uint64_t periodEnd = periodStart_ + frames;
    if (running_) {
        // The clock runs up to the stop's frame; each step puts a tick on
        // its own frame.
        const uint64_t clockEnd = stopAt_ == kNoRelease ? periodEnd : periodStart_ + std::min(stopAt_, last);
        for (size_t k = 0; k < stepCount_; ++k) {
            const uint64_t at = periodStart_ + std::min(steps_[k].frame, last);
            if (at >= clockEnd)
                break;
            // Ticks strictly before the step go out at the old spacing; the next tick is then
            // moved onto the step's own frame and the step's tempo is used from there.
            clockUntil(at);
            nextClock_ = static_cast<double>(at);
            framesPerStep_ = steps_[k].framesPerStep;
        }
        // Ticks at or past the period's end stay in nextClock_ for the next period.
        clockUntil(clockEnd);
    }
    stepCount_ = 0;
    // The clock was cut at the stop above; only now does the transport stop running.
    if (stopAt_ != kNoRelease) {
        running_ = false;
        stopAt_ = kNoRelease;
    }

    for (size_t h = 0; h < count; ++h) {
        const MidiOutHit& hit = hits[h];
        const uint64_t at = periodStart_ + hit.frame;
        Sounding* same = nullptr;
        for (size_t k = 0; k < soundingCount_; ++k)
            if (sounding_[k].note == hit.note && sounding_[k].channel == channel_)
                same = &sounding_[k];
        if (same) {
            // Retrigger: the old note ends at the earlier of its due end and the new hit. With the
            // end due at 2400 and a hit at 1000, the note-off goes at 1000, is added ahead of the
            // note-on, and the note now ends at 1000 + noteOffFrames_.
            add(static_cast<uint32_t>(std::min(same->endFrame, at) - periodStart_),
                static_cast<uint8_t>(kNoteOff | channel_), hit.note, 0, 3, true);
            same->endFrame = at + noteOffFrames_;
        } else if (soundingCount_ < sounding_.size()) {
            sounding_[soundingCount_++] = Sounding{hit.note, channel_, at, at + noteOffFrames_};
        } else {
            continue; // a note-on whose note-off could not be kept is not sent
        }
        add(hit.frame, static_cast<uint8_t>(kNoteOn | channel_), hit.note, hit.velocity, 3);
    }

    // A release ends the notes begun by its frame there, unless their own
    // note-off comes first.
    const uint64_t release = releaseAt_ == kNoRelease ? UINT64_MAX : periodStart_ + std::min(releaseAt_, last);
    releaseAt_ = kNoRelease;
    for (size_t k = 0; k < soundingCount_;) {
        const Sounding& note = sounding_[k];
        const uint64_t end = note.startFrame <= release ? std::min(note.endFrame, release) : note.endFrame;
        if (end < periodEnd) {
            add(static_cast<uint32_t>(end - periodStart_), static_cast<uint8_t>(kNoteOff | note.channel), note.note, 0,
                3, true);
            // Swap-remove leaves k in place so the moved entry is examined next; notes ending at
            // or after periodEnd wait for a later period.
            sounding_[k] = sounding_[--soundingCount_];
        } else {
            ++k;
        }
    }

    // After the note-offs it follows, at the same frame.
    if (allNotesOffAt_ != kNoRelease) {
        // Added after the note-offs, so the stable sort keeps it behind those on the same frame.
        add(std::min(allNotesOffAt_, last), static_cast<uint8_t>(kControlChange | allNotesOffChannel_),
            kAllNotesOffController, 0, 3, true);
        allNotesOffAt_ = kNoRelease;
    }

    // Insertion sort: stable, in place, and the messages come nearly in
    // order.
    for (size_t k = 1; k < messageCount_; ++k) {
        const Message moving = messages_[k];
        size_t j = k;
        for (; j > 0 && messages_[j - 1].frame > moving.frame; --j)
            messages_[j] = messages_[j - 1];
        messages_[j] = moving;
    }
    periodStart_ = periodEnd;
    // A view into messages_, overwritten by the next call.
    return Messages{messages_.data(), messageCount_};
}

} // namespace dt
