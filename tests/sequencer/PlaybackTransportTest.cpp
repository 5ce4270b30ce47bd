#include "sequencer/PlaybackTransport.h"

#include "tests/sound/SoundRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <tuple>
#include <vector>

namespace dt {
namespace {

// A play list's reports say which step of the timeline sounded, so that the
// windows show that step whatever they did meanwhile; on repeat the count
// starts over at the first step.
TEST(PlaybackTransport, APlayListReportsEachStepsPlaceInTheTimeline)
{
    test::OfflineSound sound;
    std::mutex mutex;
    std::condition_variable reported;
    std::vector<size_t> steps;
    std::vector<int> entryTempos;
    PlaybackTransport transport([&](const std::vector<PlaybackTransport::Sounded>& sounded) {
        std::lock_guard lock(mutex);
        for (const PlaybackTransport::Sounded& step : sounded) {
            steps.push_back(step.step);
            entryTempos.push_back(step.entryTempo);
        }
        reported.notify_all();
    });

    // Two entries: two steps at tempo 5, one at tempo 7.
    music::Timeline timeline;
    for (const auto& [entry, step, tempo] : {std::tuple{0, 1, 5}, {0, 2, 5}, {1, 1, 7}}) {
        music::Step& added = timeline.steps.emplace_back();
        added.entry = entry;
        added.step = step;
        added.tempo = tempo;
        added.startsEntry = step == 1;
    }
    auto now = std::make_shared<PlaybackTransport::PlayListNow>();
    now->repeat = true;
    transport.playList(sound.mixer, 10, timeline, now, nullptr);

    constexpr size_t kReports = 7;
    std::unique_lock lock(mutex);
    for (int pulls = 0; steps.size() < kReports && pulls < 100; ++pulls) {
        lock.unlock();
        sound.pull(1024);
        lock.lock();
        reported.wait_for(lock, std::chrono::milliseconds(100), [&] { return steps.size() >= kReports; });
    }
    std::vector<size_t> firstSteps = steps;
    std::vector<int> firstTempos = entryTempos;
    firstSteps.resize(std::min(firstSteps.size(), kReports));
    firstTempos.resize(std::min(firstTempos.size(), kReports));
    lock.unlock();
    transport.stop();
    EXPECT_EQ(firstSteps, (std::vector<size_t>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_EQ(firstTempos, (std::vector<int>{5, 0, 7, 5, 0, 7, 5}));
}

} // namespace
} // namespace dt
