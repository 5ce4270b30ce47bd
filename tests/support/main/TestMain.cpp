#include <gtest/gtest.h>

#ifdef DRUMTIDE_TEST_WIDGETS
#include "ui/GuardedApplication.h"
using TestApplication = dt::GuardedApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Every test program owns a Qt application object, so that hand-overs to the
// GUI thread (timers, streaming players) have an event loop to run on.
int main(int argc, char** argv)
{
    // Tests never need a real display, also when listed during the build.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
