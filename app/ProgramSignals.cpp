/*
 * Implements EndSignals with a self-pipe. The handler writes the signal number as one byte to a
 * non-blocking pipe. A QSocketNotifier on the read end calls onEnd from the event loop. The pipe
 * ends and the flag are file-scope, so only one instance can watch.
 */
#include "app/ProgramSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace dt {

namespace {

const int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's ends; -1 while no EndSignals watches.
int readEnd = -1;
int writeEnd = -1;
// A signal written to the pipe that the event loop has not read yet.
volatile sig_atomic_t unanswered = 0;

// Only async-signal-safe calls here.
void onSignal(int signal)
{
    const int savedErrno = errno;
    // A signal that arrives before readSignal has cleared the flag restores the default action and
    // re-raises, which ends the process.
    if (unanswered) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    } else {
        unanswered = 1;
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    }
    // errno is restored so the interrupted code never sees a value left by write.
    errno = savedErrno;
}

void closePipe()
{
    if (readEnd >= 0)
        ::close(readEnd);
    if (writeEnd >= 0)
        ::close(writeEnd);
    readEnd = writeEnd = -1;
}

} // namespace

EndSignals::EndSignals(std::function<void(int)> onEnd, QObject* parent) : QObject(parent), onEnd_(std::move(onEnd))
{
    int ends[2];
    // If one instance already watches or the pipe fails, notifier_ stays null and watching() is
    // false.
    if (readEnd >= 0 || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];
    unanswered = 0;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A read or write the signal interrupts goes on.
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            // If any handler fails, all three return to default and the pipe closes, leaving
            // nothing half installed.
            for (const int set : kEndSignals)
                std::signal(set, SIG_DFL);
            closePipe();
            return;
        }
    }
    notifier_ = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &EndSignals::readSignal);
}

EndSignals::~EndSignals()
{
    if (!notifier_)
        return;
    // The defaults go back before the pipe closes, so a late signal cannot write to a closed end.
    for (const int signal : kEndSignals)
        std::signal(signal, SIG_DFL);
    notifier_.reset();
    closePipe();
}

void EndSignals::readSignal()
{
    unsigned char byte = 0;
    // The non-blocking read drains every pending byte and stops once the pipe is empty.
    while (::read(readEnd, &byte, 1) == 1) {
        unanswered = 0;
        if (onEnd_)
            onEnd_(byte);
    }
}

} // namespace dt
