/*
 * Records, in a JACK process callback, each MIDI event on one input port and the sound onsets on
 * an optional audio port. Each is stamped with counted_, the recorder's own count that grows by
 * the period size per callback; MIDI events also get the server frame. The callback appends under
 * mutex_, and heard() and onsets() copy under the same mutex. seen_ publishes how far the count
 * has reached, so a test can wait for a frame.
 */
#include "JackRecorder.h"

#include <jack/midiport.h>

namespace dt::test {

JackRecorder::JackRecorder(const std::string& midiSource, const std::string& audioSource)
{
    client_ = jack_client_open("recorder", JackNoStartServer, nullptr);
    if (!client_)
        return;
    midiIn_ = jack_port_register(client_, "midi", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!audioSource.empty())
        audioIn_ = jack_port_register(client_, "audio", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    // Reserving lets the callback append up to 65536 messages and 16384 onsets without
    // reallocating.
    heard_.reserve(1 << 16);
    onsets_.reserve(1 << 14);
    jack_set_process_callback(client_, &JackRecorder::process, this);
    if (jack_activate(client_) != 0)
        return;
    // If activation fails, connected_ stays false. Without an audio source, only the MIDI
    // connection decides it.
    connected_ = jack_connect(client_, midiSource.c_str(), jack_port_name(midiIn_)) == 0;
    if (audioIn_)
        connected_ = connected_ && jack_connect(client_, audioSource.c_str(), jack_port_name(audioIn_)) == 0;
}

JackRecorder::~JackRecorder()
{
    if (client_)
        jack_client_close(client_);
}

int JackRecorder::process(jack_nframes_t frames, void* self)
{
    auto* recorder = static_cast<JackRecorder*>(self);
    // The frame count before this period: after three 256-frame periods start is 768, so an event
    // at offset 10 gets frame 778.
    const uint64_t start = recorder->counted_;
    recorder->counted_ += frames;
    const jack_nframes_t serverStart = jack_last_frame_time(recorder->client_);
    void* midi = jack_port_get_buffer(recorder->midiIn_, frames);
    std::lock_guard lock(recorder->mutex_);
    const uint32_t count = jack_midi_get_event_count(midi);
    for (uint32_t k = 0; k < count; ++k) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, midi, k) != 0)
            continue;
        recorder->heard_.push_back(
            {start + event.time, {event.buffer, event.buffer + event.size}, serverStart + uint64_t(event.time)});
    }
    if (recorder->audioIn_) {
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(recorder->audioIn_, frames));
        for (jack_nframes_t k = 0; k < frames; ++k) {
            if (samples[k] == 0.0f) {
                ++recorder->silentFor_;
                continue;
            }
            // The same silence rule as JackOnsets, but on the recorder's count.
            if (recorder->silentFor_ >= kSilentRun)
                recorder->onsets_.push_back(start + k);
            recorder->silentFor_ = 0;
        }
    }
    // Stored after all of this period's appends, so once framesSeen() reaches F, everything before
    // F is already recorded.
    recorder->seen_.store(recorder->counted_);
    return 0;
}

std::vector<uint64_t> framesOf(const std::vector<JackRecorder::Heard>& heard, uint8_t status)
{
    std::vector<uint64_t> frames;
    // Matches the whole first byte, so 0x99 picks only channel-10 note-ons. The frames are on the
    // recorder's count.
    for (const JackRecorder::Heard& h : heard)
        if (h.bytes[0] == status)
            frames.push_back(h.frame);
    return frames;
}

std::vector<JackRecorder::Heard> JackRecorder::heard()
{
    std::lock_guard lock(mutex_);
    // A copy is returned so the caller reads it without holding the lock.
    return heard_;
}

std::vector<uint64_t> JackRecorder::onsets()
{
    std::lock_guard lock(mutex_);
    return onsets_;
}

} // namespace dt::test
