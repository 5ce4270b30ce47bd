#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace dt {

// The ends a person does not choose in the program's own windows: SIGTERM
// (a logout, a shutdown, kill), SIGHUP (the terminal closed) and SIGINT
// (Ctrl+C in the terminal).  The signal handler only writes a byte to a
// pipe; the event loop reads it and calls onEnd there, where the program
// can shut down as it always does.  A second signal before the event loop
// has answered the first takes the signal's default action, so a program
// that no longer answers can still be ended.  One at a time: the handlers
// are the process's.
class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(std::function<void(int signal)> onEnd, QObject* parent = nullptr);
    // Gives the three signals back their default action.
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // False when the pipe or a handler could not be set up.
    bool watching() const { return notifier_ != nullptr; }

private:
    void readSignal();

    std::function<void(int)> onEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace dt
