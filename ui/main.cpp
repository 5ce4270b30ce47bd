#include "app/Program.h"
#include "ui/Artwork.h"
#include "ui/GuardedApplication.h"
#include "ui/ProgramWindows.h"
#include "ui/QtDialogs.h"
#include "ui/SequenceView.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a long message when it finds no display; say it plainly.
bool haveDisplay()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv)
{
    if (!haveDisplay()) {
        std::fprintf(stderr, "drumtide: no graphical display (DISPLAY is not set); "
                             "start it from a desktop session or under Xvfb.\n");
        return 1;
    }
    // The program places its own windows, which Wayland does not allow:
    // ask for X11 there.  Video frames need no GL integration.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && wayland && *wayland && x11 && *x11)
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    dt::GuardedApplication app(argc, argv);
    QApplication::setApplicationName("Drumtide");
    QApplication::setWindowIcon(dt::artwork(QStringLiteral("drumtide-icon")));
    QApplication::setQuitOnLastWindowClosed(false);

    dt::QtDialogs dialogs;
    dt::GuardedApplication::setDialogs(&dialogs);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    dt::Program program(dialogs, screen.width(), screen.height());
    program.CreateForms();
    dt::ProgramWindows windows(program.forms);
    dialogs.setParent(&windows.main());

    const int status = app.exec();
    dt::GuardedApplication::setDialogs(nullptr);
    return status;
}
