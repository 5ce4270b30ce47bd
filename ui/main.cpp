#include "app/AudioMidi.h"
#include "app/Program.h"
#include "app/ProgramArguments.h"
#include "app/ProgramSignals.h"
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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
// system's own bytes.
std::vector<std::string> absolutePaths(const std::vector<std::string>& given)
{
    std::vector<std::string> files;
    for (const std::string& file : given) {
        const QByteArray path = QFile::encodeName(QFileInfo(QFile::decodeName(file.c_str())).absoluteFilePath());
        files.emplace_back(path.constData(), static_cast<size_t>(path.size()));
    }
    return files;
}

std::vector<std::string> argumentsOf(int argc, char** argv)
{
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

} // namespace

int main(int argc, char** argv)
{
    // --help and --version answer before Qt needs a display.
    switch (dt::readArguments(argumentsOf(argc, argv)).action) {
    case dt::ProgramArguments::Action::Help:
        std::fputs(dt::usageText().c_str(), stdout);
        return 0;
    case dt::ProgramArguments::Action::Version:
        std::fputs(dt::versionText().c_str(), stdout);
        return 0;
    default:
        break;
    }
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
    // However main ends, the font thread is done before the application
    // goes: Qt frees the font library's configuration on its way out, and
    // a reading still under way would leave its half-made blocks behind.
    struct FontReadingJoined {
        ~FontReadingJoined() { dt::awaitFontConfiguration(); }
    } fontReadingJoined;
    QApplication::setApplicationName("Drumtide");
    QApplication::setWindowIcon(dt::artwork(QStringLiteral("drumtide-icon")));
    QApplication::setQuitOnLastWindowClosed(false);

    // Qt has taken its own options out of argv.
    const dt::ProgramArguments arguments = dt::readArguments(argumentsOf(argc, argv));
    if (arguments.action == dt::ProgramArguments::Action::Wrong) {
        std::fprintf(stderr, "drumtide: %s\n", arguments.wrong.c_str());
        return 2;
    }
    // A program already running in this folder opens the files instead.
    const std::vector<std::string> files = absolutePaths(arguments.files);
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

    if (!arguments.audio.empty())
        dt::TAudioMidi::chooseForThisRun(arguments.audio == "jack");
    dt::QtDialogs dialogs;
    dt::GuardedApplication::setDialogs(&dialogs);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    dt::Program program(dialogs, screen.width(), screen.height());
    program.CreateForms();
    dt::ProgramWindows windows(program.forms);
    dialogs.setParent(&windows.main());

    // Files open once the windows show, after any restore point.
    auto open = [&program, &windows](const std::vector<std::string>& handed) {
        dt::openHandedFiles(program, windows, handed);
    };
    if (!instance.listen(open))
        std::fprintf(stderr, "drumtide: another Drumtide started in this folder at the same time.\n");
    if (!files.empty())
        windows.whenShown([&open, &files] { open(files); });
    // A logout or a closed terminal keeps the work for the next start.
    dt::EndSignals endSignals([&program](int) {
        program.endUnasked();
        QCoreApplication::exit(0);
    });

    const int status = app.exec();
    dt::GuardedApplication::setDialogs(nullptr);
    return status;
}
