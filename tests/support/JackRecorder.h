#pragma once

#include <jack/jack.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace dt::test {

// A JACK client of the test's own that records what the program sends: the
// messages of a MIDI output port and where sound starts after silence on an
// audio port, each at its absolute frame on the server's count.
class JackRecorder {
public:
    struct Heard {
        uint64_t frame;
        std::vector<uint8_t> bytes;
    };

    // midiSource: "Drumtide:midi_out"; audioSource: "Drumtide:out_left" or
    // empty for none.
    explicit JackRecorder(const std::string& midiSource, const std::string& audioSource = {});
    ~JackRecorder();
    JackRecorder(const JackRecorder&) = delete;
    JackRecorder& operator=(const JackRecorder&) = delete;

    bool connected() const { return connected_; }
    std::vector<Heard> heard();
    // The frames where a sound began after at least kSilentRun silent frames.
    std::vector<uint64_t> onsets();

    static constexpr uint32_t kSilentRun = 64;

private:
    static int process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* midiIn_ = nullptr;
    jack_port_t* audioIn_ = nullptr;
    bool connected_ = false;
    std::mutex mutex_;
    std::vector<Heard> heard_;
    std::vector<uint64_t> onsets_;
    uint32_t silentFor_ = kSilentRun;
};

} // namespace dt::test
