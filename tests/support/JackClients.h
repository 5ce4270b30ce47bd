#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace dt::test {

// A test's own JACK client that plays a script of MIDI messages into a
// port (the program's "Drumtide:midi_in"), each at a chosen frame of a
// chosen period, and notes the server frame it went out at.
class JackDrummer {
public:
    struct Message {
        std::array<uint8_t, 3> bytes{};
        uint8_t size = 3;
        // Periods after the previous message's (after start() for the
        // first), and the frame within that period.
        uint32_t periodsAfter = 1;
        uint32_t frame = 0;
    };
    static Message noteOn(uint8_t note, uint8_t velocity, uint32_t periodsAfter, uint32_t frame, uint8_t channel = 10);
    static Message realTime(uint8_t status, uint32_t periodsAfter, uint32_t frame = 0);

    explicit JackDrummer(const std::string& destination, const std::string& name = "drummer");
    ~JackDrummer();
    JackDrummer(const JackDrummer&) = delete;
    JackDrummer& operator=(const JackDrummer&) = delete;

    bool ready() const { return client_ != nullptr; }
    // Plays the script from the next period on; one script at a time.
    void start(std::vector<Message> script);
    bool done() const { return sent_.load() == script_.size() && started_.load(); }
    // The server frames the messages went out at, once done().
    std::vector<uint64_t> sentFrames() const;

private:
    static int process(uint32_t frames, void* self);
    jack_client_t* client_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::vector<Message> script_;
    std::vector<uint64_t> frames_;
    std::atomic<bool> started_{false};
    std::atomic<size_t> sent_{0};
    uint32_t wait_ = 0;
};

// A test's own JACK client that records where sounds start on an audio
// port (the program's "Drumtide:out_left"): the server frame of each first
// sounding frame after at least kQuietFrames of silence.
class JackOnsets {
public:
    static constexpr uint32_t kQuietFrames = 64;
    static constexpr size_t kCapacity = 8192;

    explicit JackOnsets(const std::string& source);
    ~JackOnsets();
    JackOnsets(const JackOnsets&) = delete;
    JackOnsets& operator=(const JackOnsets&) = delete;

    bool ready() const { return client_ != nullptr; }
    std::vector<uint64_t> onsets() const;
    size_t count() const { return count_.load(); }
    // Periods the server reported late (an overrun): a sound in one may be
    // lost or late, as on any JACK system under load.
    uint32_t xruns() const { return xruns_.load(); }

private:
    static int process(uint32_t frames, void* self);
    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::unique_ptr<uint64_t[]> onsets_;
    std::atomic<size_t> count_{0};
    std::atomic<uint32_t> xruns_{0};
    uint32_t quiet_ = kQuietFrames;
};

// Starts or stops the server's transport, as a patchbay's transport
// buttons (or jack_transport) do.
void rollJackTransport(bool roll);

} // namespace dt::test
