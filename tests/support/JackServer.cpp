#include "JackServer.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dt::test {

namespace {

// Whether a client reaches the server; the server needs a moment after
// its start before it answers.
bool answers()
{
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("drumtide-probe", JackNoStartServer, &status);
    if (!probe)
        return false;
    jack_client_close(probe);
    return true;
}

// Servers of tests running side by side start one at a time: two jackd
// starting at the same moment share JACK's registry of servers unlocked,
// and one of them is then found by its probe but by no later client.
class StartLock {
public:
    StartLock() : fd_(open("/tmp/drumtide-test-jackd.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666))
    {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~StartLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int fd_;
};

} // namespace

JackServer::JackServer() : name_("drumtide-test-" + std::to_string(getpid()))
{
    if (const char* old = std::getenv("JACK_DEFAULT_SERVER")) {
        previous_ = old;
        hadPrevious_ = true;
    }
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    // Keeps the server's messages and an absent D-Bus out of the way.
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);

    const StartLock oneAtATime;
    const std::string rate = std::to_string(kRate);
    const std::string period = std::to_string(kPeriod);
    const pid_t child = fork();
    if (child == 0) {
        // The server's banner and notices would bury the test's own output.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        // Synchronous: each period waits for every client.  In JACK's
        // asynchronous mode a client that finishes late (on a loaded
        // machine, or slowed by ThreadSanitizer) has its period read before
        // it is written: its MIDI events of that period are lost and its
        // frames no longer line up with its readers'.
        const char* args[] = {"jackd", "--no-realtime", "--sync", "-n",           name_.c_str(), "-d", "dummy",
                              "-r",    rate.c_str(),    "-p",     period.c_str(), nullptr};
        execvp("jackd", const_cast<char* const*>(args));
        _exit(127);
    }
    if (child < 0) {
        whyNot_ = "jackd could not be started";
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < giveUp) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            whyNot_ = "jackd (package jackd2) did not start: exit status " + std::to_string(WEXITSTATUS(status));
            return;
        }
        if (answers()) {
            pid_ = child;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    whyNot_ = "jackd did not answer within 15 seconds";
}

JackServer::~JackServer()
{
    stop();
    if (hadPrevious_)
        setenv("JACK_DEFAULT_SERVER", previous_.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

void JackServer::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    // The semaphores of clients the server dropped stay behind in shared
    // memory, named after the server.
    std::error_code error;
    const std::string mark = "_" + name_ + "_";
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error))
        if (entry.path().filename().string().find(mark) != std::string::npos)
            std::filesystem::remove(entry.path(), error);
}

} // namespace dt::test
