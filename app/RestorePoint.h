#pragma once

#include "app/WorkState.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>
#include <string>

namespace dt {

struct Forms;

// Keeps the work that no save holds yet in one file of the working folder's
// temp/, so that an end the person did not choose (a crash, a kill, a power
// cut, a logout) loses at most the last few seconds.  It is written
// (atomically) a while after the first change since the last write, and at
// once by keep(); it is removed once a pattern or song save holds the work,
// and when the person ends the program ("x", File > Exit): after a clean
// end the next start is a fresh one.  It never writes beside a person's own
// files.
//
// At start, takeBack() puts back a restore point an earlier run left: the
// grid, the play list and the slots as they were.  That work is still
// unsaved: its file stays until a save or a clean end, so a crash or a
// logout before the first change does not lose it.  A restore point that
// cannot be read is renamed to restore-point.damaged with a one-line
// message, and start-up goes on.
class RestorePoint : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDelay{10000};

    // Starts listening to the models of the windows in forms, which must
    // outlive it.
    explicit RestorePoint(Forms& forms, std::chrono::milliseconds delay = kDelay, QObject* parent = nullptr);

    // temp/restore-point.txt and temp/restore-point.damaged of the working
    // folder; empty when start-up never found the working folder.
    std::string path() const;
    std::string damagedPath() const;

    // Takes back what an earlier run left.  True when there was one.
    bool takeBack();
    // Writes the restore point now when the work differs from the last save
    // point, and removes it when it does not.  A failure to write throws
    // (EFCreateError / EWriteError, the old restore point left whole).
    void write();
    // write() for the timer and the close: a failure is shown once, until a
    // write succeeds again.
    void flush();
    // The work as it is now is held by a save.
    void markSaved();
    // An end the person did not choose: writes the work now and keeps the
    // file past the end, for the next start.
    void keep();
    // The person ended the program: nothing of the session is left for the
    // next start (after keep(), the file stays).  The end of the event loop
    // calls it.
    void endCleanly();
    // A write is due (a change since the last flush).
    bool pending() const { return timer_.isActive(); }

private:
    void noteChange();
    void setAside(const std::string& reason);

    Forms& forms_;
    WorkState savePoint_;
    // What the file holds, when there is one.
    std::optional<WorkState> written_;
    QTimer timer_;
    bool failureShown_ = false;
    bool kept_ = false;
    bool ended_ = false;
};

} // namespace dt
