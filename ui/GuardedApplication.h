#pragma once

#include <QApplication>

namespace dt {

class UserDialogs;

// The application object.  Every handler runs through the handler guard;
// this is the last line behind it: whatever a timer, a queued call or an
// unguarded path still lets out is shown as the guard shows it, and never
// crosses Qt's event loop (which would end the program without its
// settings written).
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    // Where failures are shown; until set, they go to standard error.
    static void setDialogs(UserDialogs* dialogs);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace dt
