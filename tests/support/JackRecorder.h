#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace dt::test {

// A JACK client of the test's own that records what the program sends: the
// messages of a MIDI output port and where sound starts after silence on an
// audio port, each at its frame counted as the periods pass.  That count
// runs one frame a frame even where a loaded machine makes the server skip
// frames (its own count jumps then), as the mixer's count does: gaps
// between steps come out exact.
class JackRecorder {
public:
    struct Heard {
        uint64_t frame;
        std::vector<uint8_t> bytes;
        uint64_t serverFrame; // on the server's own count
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
    // The frame up to which it has recorded.
    uint64_t framesSeen() const { return seen_.load(); }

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
    std::atomic<uint64_t> seen_{0};
    uint64_t counted_ = 0;
};

// The frames of the recorded messages that begin with status.
std::vector<uint64_t> framesOf(const std::vector<JackRecorder::Heard>& heard, uint8_t status);

} // namespace dt::test
