/*
 * Implements two test-side JACK clients and a transport toggle. JackDrummer keeps a script that
 * start() installs; its process callback runs once per period on the server's thread, counts down
 * each message's periodsAfter, writes the message at its frame and notes the server frame. The
 * test thread polls the atomics sent_ and started_ to follow it. JackOnsets' callback scans an
 * audio port sample by sample and stores the server frame of each sounding sample that follows a
 * run of silence, in a fixed array. Both constructors stop early, leaving ready() false, when no
 * server answers.
 */
#include "JackClients.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

namespace dt::test {

namespace {

constexpr uint8_t kNoteOn = 0x90;

} // namespace

JackDrummer::Message JackDrummer::noteOn(uint8_t note, uint8_t velocity, uint32_t periodsAfter, uint32_t frame,
                                         uint8_t channel)
{
    // Channel is counted from 1, so the default channel 10 gives status 0x90 | 9 = 0x99.
    return {{static_cast<uint8_t>(kNoteOn | (channel - 1)), note, velocity}, 3, periodsAfter, frame};
}

JackDrummer::Message JackDrummer::realTime(uint8_t status, uint32_t periodsAfter, uint32_t frame)
{
    // Only the status byte is sent, since size is 1; the two zero bytes are never written out.
    return {{status, 0, 0}, 1, periodsAfter, frame};
}

JackDrummer::JackDrummer(const std::string& destination, const std::string& name)
{
    client_ = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
    if (!client_)
        return;
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, &JackDrummer::process, this);
    jack_activate(client_);
    // Registration, activation and connection results are not checked, so ready() reports only
    // that the client opened.
    jack_connect(client_, jack_port_name(out_), destination.c_str());
}

JackDrummer::~JackDrummer()
{
    if (client_)
        jack_client_close(client_);
}

void JackDrummer::start(std::vector<Message> script)
{
    // started_ is cleared first so the callback skips its periods while script_, frames_ and wait_
    // are being replaced, and is set only once all three are consistent.
    started_.store(false);
    sent_.store(0);
    script_ = std::move(script);
    frames_.assign(script_.size(), 0);
    wait_ = script_.empty() ? 0 : script_.front().periodsAfter;
    started_.store(true);
}

std::vector<uint64_t> JackDrummer::sentFrames() const
{
    // sent_ is stored only after frames_[next] is written, so the first sent_ entries are always
    // filled.
    return std::vector<uint64_t>(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(sent_.load()));
}

int JackDrummer::process(uint32_t frames, void* self)
{
    auto* drummer = static_cast<JackDrummer*>(self);
    void* buffer = jack_port_get_buffer(drummer->out_, frames);
    jack_midi_clear_buffer(buffer);
    // The buffer is cleared every period, even before start(), so no stale events go out on the
    // port.
    if (!drummer->started_.load())
        return 0;
    const jack_nframes_t start = jack_last_frame_time(drummer->client_);
    size_t next = drummer->sent_.load();
    // Messages due in this period go out in order, at their frames.
    while (next < drummer->script_.size()) {
        // The countdown for a message happens in the period that sent the previous one. With
        // periodsAfter 1 throughout, message n goes out at callback k, wait_ drops to 0 there, and
        // message n+1 goes out at k+1. A periodsAfter of 0 sends in the same period.
        if (drummer->wait_ > 0) {
            --drummer->wait_;
            break;
        }
        const Message& message = drummer->script_[next];
        jack_midi_event_write(buffer, message.frame, message.bytes.data(), message.size);
        drummer->frames_[next] = start + message.frame;
        ++next;
        drummer->wait_ = next < drummer->script_.size() ? drummer->script_[next].periodsAfter : 0;
        drummer->sent_.store(next);
    }
    return 0;
}

// The array is allocated up front so the callback never allocates.
JackOnsets::JackOnsets(const std::string& source) : onsets_(new uint64_t[kCapacity])
{
    client_ = jack_client_open("onsets", JackNoStartServer, nullptr);
    if (!client_)
        return;
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &JackOnsets::process, this);
    jack_set_xrun_callback(
        client_,
        [](void* self) {
            ++static_cast<JackOnsets*>(self)->xruns_;
            return 0;
        },
        this);
    jack_activate(client_);
    jack_connect(client_, source.c_str(), jack_port_name(in_));
}

JackOnsets::~JackOnsets()
{
    if (client_)
        jack_client_close(client_);
}

std::vector<uint64_t> JackOnsets::onsets() const
{
    return std::vector<uint64_t>(onsets_.get(), onsets_.get() + count_.load());
}

int JackOnsets::process(uint32_t frames, void* self)
{
    auto* tap = static_cast<JackOnsets*>(self);
    const auto* samples = static_cast<const float*>(jack_port_get_buffer(tap->in_, frames));
    const jack_nframes_t start = jack_last_frame_time(tap->client_);
    for (uint32_t k = 0; k < frames; ++k) {
        // Only exact zero counts as silence. quiet_ starts at kQuietFrames, so the very first
        // sound is an onset; a sound after 63 zeros is not.
        if (samples[k] == 0.0f) {
            ++tap->quiet_;
            continue;
        }
        const size_t count = tap->count_.load();
        // Past kCapacity, onsets are dropped, but quiet_ is still reset below.
        if (tap->quiet_ >= kQuietFrames && count < kCapacity) {
            tap->onsets_[count] = start + k;
            tap->count_.store(count + 1);
        }
        tap->quiet_ = 0;
    }
    return 0;
}

void rollJackTransport(bool roll)
{
    // A short-lived client is opened only to flip the transport; without a server nothing happens.
    jack_client_t* client = jack_client_open("transport", JackNoStartServer, nullptr);
    if (!client)
        return;
    if (roll)
        jack_transport_start(client);
    else
        jack_transport_stop(client);
    jack_client_close(client);
}

} // namespace dt::test
