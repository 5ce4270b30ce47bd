#include "app/ProgramSignals.h"

#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace dt {
namespace {

// Each end signal reaches the event loop once, and the process lives on to
// shut down as it chooses.
TEST(EndSignals, EachSignalIsAnsweredOnTheEventLoop)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        std::vector<int> received;
        EndSignals watch([&](int which) { received.push_back(which); });
        ASSERT_TRUE(watch.watching());
        std::raise(signal);
        EXPECT_TRUE(received.empty()) << "the handler itself only notes the signal";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 5000)) << signal;
        EXPECT_EQ(received, std::vector<int>{signal});
        std::raise(signal);
        EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }, 5000)) << "answered, it is caught again";
    }
}

// A program whose event loop does not answer still ends at the second
// signal; without a watcher a signal ends it at once.
TEST(EndSignalsDeathTest, ASecondSignalBeforeTheAnswerEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EndSignals watch([](int) {});
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(
        {
            {
                EndSignals watch([](int) {});
            }
            std::raise(SIGHUP);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGHUP), "");
}

} // namespace
} // namespace dt
