#include "app/GridColor.h"
#include "app/IntroScreen.h"
#include "app/Options.h"
#include "app/Program.h"
#include "kits/KitList.h"
#include "kits/KitListView.h"
#include "kits/KitMaker.h"
#include "kits/KitMakerView.h"
#include "samples/ExtraSamplesView.h"
#include "samples/SampleEditorView.h"
#include "render/RenderWindow.h"
#include "render/RenderWindowView.h"
#include "samples/ExtraSamples.h"
#include "samples/SampleEditor.h"
#include "sequencer/Sequencer.h"
#include "ui/Artwork.h"
#include "ui/FormView.h"
#include "ui/GridColorView.h"
#include "ui/IntroScreenView.h"
#include "ui/OptionsView.h"
#include "ui/QtDialogs.h"
#include "ui/SequenceView.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <memory>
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
    QApplication app(argc, argv);
    QApplication::setApplicationName("Drumtide");
    QApplication::setWindowIcon(dt::artwork(QStringLiteral("drumtide-icon")));
    QApplication::setQuitOnLastWindowClosed(false);

    dt::QtDialogs dialogs;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    dt::Program program(dialogs, screen.width(), screen.height());
    program.CreateForms();
    const dt::Forms& forms = program.forms;

    auto mainView = std::make_unique<dt::SequenceView>(*forms.Sequence);
    dialogs.setParent(mainView.get());
    std::vector<std::unique_ptr<QWidget>> views;
    views.push_back(std::make_unique<dt::SampleEditorView>(*forms.MainForm));
    views.push_back(std::make_unique<dt::KitListView>(*forms.Kit_List));
    views.push_back(std::make_unique<dt::RenderWindowView>(*forms.Form1));
    views.push_back(std::make_unique<dt::KitMakerView>(*forms.Makit));
    views.push_back(std::make_unique<dt::IntroScreenView>(*forms.IntroScreen));
    views.push_back(std::make_unique<dt::OptionsView>(*forms.Form2));
    views.push_back(std::make_unique<dt::ExtraSamplesView>(*forms.Samples));
    views.push_back(std::make_unique<dt::GridColorView>(*forms.GridColor));
    // The main window stays above its companions, which dock behind its
    // edges; raise it once they have all been shown.
    QMetaObject::invokeMethod(mainView.get(), [&mainView] { mainView->raise(); }, Qt::QueuedConnection);

    const int result = app.exec();
    views.clear();
    mainView.reset();
    return result;
}
