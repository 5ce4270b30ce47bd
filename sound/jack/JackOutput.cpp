/*
 * Runs the program's JACK client: two float audio outputs fed from a SoundMixer, plus a MIDI input
 * port and a MIDI output port. open registers the ports and callbacks; start checks the mixer's
 * rate, activates the client and can connect to physical playback; close tears everything down. On
 * the server's process thread, process pulls the mixer in chunks, queues incoming MIDI with its
 * server frame, steady-clock time and mixer frame, and sends queued outgoing calls through a
 * MidiOutEncoder at their frame within the period. Other threads reach the callback only through
 * atomics and the two queues, and serverMinusMixer_ maps between mixer frames and server frames.
 */
#include "sound/jack/JackOutput.h"

#include "sound/mixer/Mixer.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/thread.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace dt {

namespace {

jack_client_t* asClient(void* client)
{
    return static_cast<jack_client_t*>(client);
}

jack_port_t* asPort(void* port)
{
    return static_cast<jack_port_t*>(port);
}

// This scale maps 16-bit samples to floats: 16384 becomes 0.5 and -32768 becomes -1.0.
constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr int64_t kNsPerSecond = 1000000000;
constexpr int64_t kNsPerMicrosecond = 1000;

} // namespace

// The scratch buffer holds one chunk of interleaved stereo samples, so its size is two per frame.
JackOutput::JackOutput() : scratch_(new int16_t[2 * size_t(kChunkFrames)])
{
}

JackOutput::~JackOutput()
{
    close();
}

bool JackOutput::open(const std::string& clientName)
{
    // A client that is already open is kept, with its name, and open reports success.
    if (client_)
        return true;
    error_.clear();
    // This clears a lost state left by an earlier server shutdown.
    lost_.store(false, std::memory_order_release);
    jack_status_t status{};
    jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (!client) {
        error_ = (status & JackServerFailed) || (status & JackServerError) ? "No JACK server is running"
                                                                           : "The JACK server refused the client";
        return false;
    }
    client_ = client;
    audioPorts_[0] = jack_port_register(client, "out_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    audioPorts_[1] = jack_port_register(client, "out_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    midiIn_ = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    midiOut_ = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!audioPorts_[0] || !audioPorts_[1] || !midiIn_ || !midiOut_) {
        // close releases the client along with any ports that were already registered.
        close();
        error_ = "The JACK server refused the program's ports";
        return false;
    }
    sampleRate_ = jack_get_sample_rate(client);
    // The encoder works at the server's sample rate and starts on the current channel.
    encoder_ = std::make_unique<MidiOutEncoder>(sampleRate_, channel_.load(std::memory_order_relaxed));
    periodFrames_.store(jack_get_buffer_size(client), std::memory_order_relaxed);
    jack_set_process_callback(client, &JackOutput::process, this);
    jack_set_buffer_size_callback(client, &JackOutput::bufferSize, this);
    // A lambda with no captures converts to the plain function pointer that the C callback
    // expects.
    jack_on_info_shutdown(
        client,
        [](jack_status_t code, const char* reason, void* self) { shutdown(static_cast<int>(code), reason, self); },
        this);
    return true;
}

bool JackOutput::start(std::shared_ptr<SoundMixer> mixer, bool connectToSystem)
{
    // The mixer must render at the server's rate; a 44100 Hz mixer on a 48000 Hz server is
    // refused.
    if (!client_ || !mixer || mixer->outputRate() != sampleRate_)
        return false;
    mixer_ = std::move(mixer);
    periods_.store(0, std::memory_order_relaxed);
    // running_ is set before activation so that the very first callback already pulls the mixer.
    // It is undone if activation fails.
    running_.store(true, std::memory_order_release);
    if (jack_activate(asClient(client_)) != 0) {
        running_.store(false, std::memory_order_release);
        error_ = "The JACK server did not start the client";
        return false;
    }
    if (connectToSystem) {
        const char** playback =
            jack_get_ports(asClient(client_), nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
        if (playback) {
            // out_left goes to the first physical playback port and out_right to the second; ports
            // beyond those two stay unconnected.
            for (size_t k = 0; k < audioPorts_.size() && playback[k]; ++k)
                jack_connect(asClient(client_), jack_port_name(asPort(audioPorts_[k])), playback[k]);
            jack_free(static_cast<void*>(playback));
        }
    }
    return true;
}

void JackOutput::close()
{
    if (client_) {
        // Closing also deactivates: after it returns the process callback no
        // longer runs, so the mixer may go.
        jack_client_close(asClient(client_));
        client_ = nullptr;
    }
    running_.store(false, std::memory_order_release);
    audioPorts_ = {};
    midiIn_ = nullptr;
    midiOut_ = nullptr;
    // The mixer is released only after jack_client_close, once the callback can no longer use it.
    mixer_.reset();
}

std::string JackOutput::clientName() const
{
    return client_ ? jack_get_client_name(asClient(client_)) : "";
}

std::string JackOutput::lostReason() const
{
    if (!lost())
        return {};
    // reason_ is written before the release store of lost_ in shutdown, so a caller that has seen
    // lost() through an acquire reads the complete text.
    return std::string(reason_.data());
}

int JackOutput::process(uint32_t frames, void* self)
{
    auto* output = static_cast<JackOutput*>(self);
    auto* left = static_cast<float*>(jack_port_get_buffer(asPort(output->audioPorts_[0]), frames));
    auto* right = static_cast<float*>(jack_port_get_buffer(asPort(output->audioPorts_[1]), frames));
    const bool pulling = output->running_.load(std::memory_order_acquire) && output->mixer_;
    // Only this thread pulls the mixer: its count now is the first frame of
    // this period's pull, which plays at the period's first server frame.
    const int64_t mixerStart = pulling ? static_cast<int64_t>(output->mixer_->framesRendered()) : -1;
    output->readMidiIn(frames, mixerStart);
    // When not pulling, the period still reads MIDI input, but the MIDI output is emptied and both
    // channels are filled with silence.
    if (!pulling) {
        jack_midi_clear_buffer(jack_port_get_buffer(asPort(output->midiOut_), frames));
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return 0;
    }
    const jack_nframes_t cycleStart = jack_last_frame_time(asClient(output->client_));
    // The offset is a 32-bit wrapping difference. With the cycle starting at 48000 and the mixer
    // at 1000, the offset is 47000.
    output->serverMinusMixer_.store(cycleStart - static_cast<jack_nframes_t>(mixerStart), std::memory_order_relaxed);
    output->framesKnown_.store(true, std::memory_order_release);
    output->writeMidiOut(frames, static_cast<uint64_t>(mixerStart));
    int16_t* scratch = output->scratch_.get();
    // A period longer than kChunkFrames takes several mixer pulls, and the last pull takes
    // whatever frames remain.
    for (uint32_t done = 0; done < frames;) {
        const uint32_t chunk = std::min(frames - done, kChunkFrames);
        output->mixer_->render(scratch, chunk);
        for (uint32_t k = 0; k < chunk; ++k) {
            left[done + k] = static_cast<float>(scratch[2 * size_t(k)]) * kSampleScale;
            right[done + k] = static_cast<float>(scratch[2 * size_t(k) + 1]) * kSampleScale;
        }
        done += chunk;
    }
    output->periods_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void JackOutput::readMidiIn(uint32_t frames, int64_t mixerStart)
{
    void* buffer = jack_port_get_buffer(asPort(midiIn_), frames);
    const jack_nframes_t cycleStart = jack_last_frame_time(asClient(client_));
    const uint32_t count = jack_midi_get_event_count(buffer);
    // With no events the semaphore is not released, so the pads' thread is not woken for nothing.
    if (count == 0)
        return;
    for (uint32_t k = 0; k < count; ++k) {
        jack_midi_event_t in;
        // Events that cannot be read, that are empty, or that are longer than three bytes are
        // skipped.
        if (jack_midi_event_get(&in, buffer, k) != 0 || in.size == 0 || in.size > 3)
            continue;
        MidiInEvent event;
        for (size_t b = 0; b < in.size; ++b)
            event.bytes[b] = in.buffer[b];
        event.size = static_cast<uint8_t>(in.size);
        event.frame = cycleStart + in.time;
        event.timeNs = steadyNs(jack_frames_to_time(asClient(client_), cycleStart + in.time));
        // While the mixer is not pulled, an event has no mixer frame and gets -1.
        event.mixerFrame = mixerStart < 0 ? -1 : mixerStart + in.time;
        midiInEvents_.push(std::move(event));
    }
    // The pads' thread wakes now, not at its next look.
    midiInCame_.release();
}

int64_t JackOutput::steadyNs(uint64_t serverMicros)
{
    timespec steady{};
    timespec raw{};
    clock_gettime(CLOCK_MONOTONIC, &steady);
    clock_gettime(CLOCK_MONOTONIC_RAW, &raw);
    const auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * kNsPerSecond + t.tv_nsec; };
    // Server microseconds become nanoseconds and are shifted by the present gap between
    // CLOCK_MONOTONIC and CLOCK_MONOTONIC_RAW. For example, 5000 µs with a gap of 200 ns gives
    // 5,000,200 ns.
    return static_cast<int64_t>(serverMicros) * kNsPerMicrosecond + (ns(steady) - ns(raw));
}

bool JackOutput::raiseBelowProcess(std::thread& thread) const
{
    if (!client_)
        return false;
    const int priority = jack_client_real_time_priority(asClient(client_));
    // The thread gets one step below the server's priority, so 70 gives 69. A priority of 1 or
    // less, or a failed request, returns false.
    return priority > 1 && jack_acquire_real_time_scheduling(thread.native_handle(), priority - 1) == 0;
}

bool JackOutput::transportRolling() const
{
    return client_ && jack_transport_query(asClient(client_), nullptr) == JackTransportRolling;
}

uint64_t JackOutput::frameNow() const
{
    return client_ ? jack_frame_time(asClient(client_)) : 0;
}

uint64_t JackOutput::serverFrameOf(int64_t mixerFrame) const
{
    // With an offset of 47000, mixer frame 1000 maps to server frame 48000. The sum wraps at 32
    // bits like the server's frame counter.
    return static_cast<jack_nframes_t>(static_cast<jack_nframes_t>(mixerFrame)
                                       + serverMinusMixer_.load(std::memory_order_relaxed));
}

int64_t JackOutput::mixerFrameOf(uint64_t serverFrame) const
{
    const auto now = static_cast<int64_t>(mixer_ ? mixer_->framesRendered() : 0);
    // The gap is read as a signed 32-bit value, so the server counter wrapping does no harm. For
    // example, server frame 5 against 4294967290 gives +11, and that is added to the mixer's
    // current frame.
    const auto apart = static_cast<int32_t>(static_cast<jack_nframes_t>(serverFrame)
                                            - static_cast<jack_nframes_t>(serverFrameOf(now)));
    return now + apart;
}

bool JackOutput::send(MidiOutCall call)
{
    // Sequence numbers follow the order of sending. stop uses them to tell which calls came before
    // it.
    call.seq = nextSeq_++;
    return midiOutCalls_.push(MidiOutCall(call));
}

void JackOutput::hit(int64_t frame, uint8_t note, uint8_t velocity)
{
    send({MidiOutCall::Kind::Hit, note, velocity, 0, frame, 0.0});
}

void JackOutput::start(int64_t frame, double framesPerStep)
{
    send({MidiOutCall::Kind::Start, 0, 0, 0, frame, framesPerStep});
}

void JackOutput::step(int64_t frame, double framesPerStep)
{
    send({MidiOutCall::Kind::Step, 0, 0, 0, frame, framesPerStep});
}

void JackOutput::stop(int64_t frame, bool takeBack)
{
    // Every call made before this one is dropped unless already played.
    if (takeBack)
        takeBackBelow_.store(nextSeq_, std::memory_order_release);
    if (!send({MidiOutCall::Kind::Stop, 0, 0, 0, frame, 0.0}))
        stopLost_.store(true, std::memory_order_release);
}

bool JackOutput::sendAllNotesOff()
{
    // A counter, not a flag, so requests made between two periods merge into one all-notes-off and
    // none is missed.
    allNotesOffAsked_.fetch_add(1, std::memory_order_release);
    return running_.load(std::memory_order_acquire) && !lost();
}

void JackOutput::writeMidiOut(uint32_t frames, uint64_t mixerStart)
{
    void* buffer = jack_port_get_buffer(asPort(midiOut_), frames);
    jack_midi_clear_buffer(buffer);
    if (!encoder_)
        return;
    encoder_->setChannel(channel_.load(std::memory_order_relaxed));
    const uint32_t asked = allNotesOffAsked_.load(std::memory_order_acquire);
    if (asked != allNotesOffDone_) {
        allNotesOffDone_ = asked;
        encoder_->allNotesOff(0);
    }
    if (stopLost_.exchange(false, std::memory_order_acq_rel)) {
        encoder_->stop(0);
        encoder_->allNotesOff(0);
    }
    const uint64_t takeBackBelow = takeBackBelow_.load(std::memory_order_acquire);
    size_t hitCount = 0;
    for (;;) {
        // A popped call that is not yet due is held for a later period. The queue is in order, so
        // every call behind it waits too.
        if (!holding_) {
            if (!midiOutCalls_.pop(heldCall_))
                break;
            holding_ = true;
        }
        const MidiOutCall& call = heldCall_;
        // Calls taken back by stop are dropped without being sent.
        if (call.seq < takeBackBelow) {
            holding_ = false;
            continue;
        }
        const int64_t ahead = call.frame - static_cast<int64_t>(mixerStart);
        // With the mixer at 10000 and a period of 256 frames, a call at 10100 goes out at offset
        // 100, while a call at 10300 waits.
        if (ahead >= static_cast<int64_t>(frames))
            break;
        // A frame already played goes out at once.
        const uint32_t at = ahead < 0 ? 0 : static_cast<uint32_t>(ahead);
        switch (call.kind) {
        case MidiOutCall::Kind::Hit:
            // At most hits_.size() hits are passed on per period; further hits are not kept.
            if (hitCount < hits_.size())
                hits_[hitCount++] = MidiOutHit{at, call.note, call.velocity};
            break;
        case MidiOutCall::Kind::Start:
            encoder_->start(at, 0, call.framesPerStep);
            break;
        case MidiOutCall::Kind::Step:
            encoder_->step(at, call.framesPerStep);
            break;
        case MidiOutCall::Kind::Stop:
            encoder_->stop(at);
            encoder_->allNotesOff(at);
            break;
        }
        holding_ = false;
    }
    // The encoder turns the period's hits and its own clock state into messages, each written at
    // its frame offset.
    for (const MidiOutEncoder::Message& m : encoder_->period(frames, hits_.data(), hitCount))
        jack_midi_event_write(buffer, m.frame, m.bytes.data(), m.size);
}

int JackOutput::bufferSize(uint32_t frames, void* self)
{
    // This records the new period size the server has chosen.
    static_cast<JackOutput*>(self)->periodFrames_.store(frames, std::memory_order_relaxed);
    return 0;
}

void JackOutput::shutdown(int /*code*/, const char* reason, void* self)
{
    auto* output = static_cast<JackOutput*>(self);
    output->running_.store(false, std::memory_order_release);
    std::array<char, kReasonBytes>& into = output->reason_;
    // The copy is limited to one byte less than the buffer, and the last byte is zeroed, so the
    // text always ends.
    std::strncpy(into.data(), reason ? reason : "", into.size() - 1);
    into.back() = '\0';
    // lost_ is stored last, after reason_ is complete, so readers that see it also see the reason.
    output->lost_.store(true, std::memory_order_release);
}

} // namespace dt
