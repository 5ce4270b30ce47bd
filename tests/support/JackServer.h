#pragma once

#include <string>
#include <sys/types.h>

namespace dt::test {

// A JACK server of the test's own: `jackd` with its dummy back end at
// 48 000 Hz and 256-frame periods, synchronous, under a server name no other process
// uses, made the default for this process's clients (JACK_DEFAULT_SERVER)
// while the object lives.  The server is ended with the object.
class JackServer {
public:
    static constexpr unsigned kRate = 48000;
    static constexpr unsigned kPeriod = 256;

    JackServer();
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Whether the server answers; when not, why (for GTEST_SKIP).
    bool running() const { return pid_ > 0; }
    const std::string& whyNot() const { return whyNot_; }
    const std::string& name() const { return name_; }
    // Ends the server now, as a crash or a user would.
    void stop();

private:
    std::string name_;
    std::string previous_;
    bool hadPrevious_ = false;
    pid_t pid_ = -1;
    std::string whyNot_;
};

} // namespace dt::test
