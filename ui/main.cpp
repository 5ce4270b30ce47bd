#include "app/OpenFiles.h"
#include "app/Program.h"
#include "sequencer/Sequencer.h"
#include "ui/Artwork.h"
#include "ui/GuardedApplication.h"
#include "ui/ProgramWindows.h"
#include "ui/QtDialogs.h"
#include "ui/SequenceView.h"
#include "ui/SingleInstance.h"
#include "ui/WindowFont.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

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

// The files named on the command line, as absolute paths in the file
// system's own bytes (Qt has taken out its own options).
std::vector<std::string> filesToOpen(const QStringList& arguments)
{
    std::vector<std::string> files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray path = QFile::encodeName(QFileInfo(arguments[i]).absoluteFilePath());
        files.emplace_back(path.constData(), static_cast<size_t>(path.size()));
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "drumtide: no graphical display (DISPLAY is not set); "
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
    dt::readFontConfigurationAhead();
    dt::GuardedApplication app(argc, argv);
    QApplication::setApplicationName("Drumtide");
    QApplication::setWindowIcon(dt::artwork(QStringLiteral("drumtide-icon")));
    QApplication::setQuitOnLastWindowClosed(false);

    // A program already running in this folder opens the files instead.
    const std::vector<std::string> files = filesToOpen(QApplication::arguments());
    dt::SingleInstance instance(QDir::currentPath());
    switch (instance.handOver(files)) {
    case dt::SingleInstance::HandOver::Taken:
        return 0;
    case dt::SingleInstance::HandOver::NoAnswer:
        std::fprintf(stderr, "drumtide: the Drumtide running in this folder does not answer.\n");
        return 1;
    case dt::SingleInstance::HandOver::NoneRunning:
        break;
    }

    dt::QtDialogs dialogs;
    dt::GuardedApplication::setDialogs(&dialogs);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    dt::Program program(dialogs, screen.width(), screen.height());
    program.CreateForms();
    dt::ProgramWindows windows(program.forms);
    dialogs.setParent(&windows.main());

    // Files open once the windows show, after any restore point.
    auto open = [&program, &windows](const std::vector<std::string>& given) {
        windows.main().raise();
        windows.main().activateWindow();
        dt::openFiles(program.forms, given);
        // Files from outside are one step of the edit history, as the menu
        // commands that open them are.
        program.forms.Sequence->History.settle();
    };
    if (!instance.listen(open))
        std::fprintf(stderr, "drumtide: another Drumtide started in this folder at the same time.\n");
    if (!files.empty())
        windows.whenShown([&open, &files] { open(files); });

    const int status = app.exec();
    dt::GuardedApplication::setDialogs(nullptr);
    return status;
}
