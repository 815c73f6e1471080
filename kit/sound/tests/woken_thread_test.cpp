// The thread the feeder and the device keeper run on: rounds when woken or
// when their sleep ends, and a stop that leaves a stuck round behind within
// its bound.
#include "kit/sound/woken_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using std::chrono::milliseconds;

// True once done() holds, false if it has not within five seconds.
template <typename Done>
bool Eventually(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

TEST(WokenThread, ARoundThatAsksForNoTimerRunsAgainOnlyWhenWoken) {
    WokenThread thread;
    std::atomic<int> rounds{0};
    std::atomic<bool> ended{false};
    ASSERT_TRUE(thread.Start([&] { return ++rounds, -1; }, [&] { ended = true; }));
    ASSERT_TRUE(Eventually([&] { return rounds == 1; }));
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(rounds, 1);
    thread.Wake();
    EXPECT_TRUE(Eventually([&] { return rounds == 2; }));
    EXPECT_TRUE(thread.Stop());
    EXPECT_TRUE(ended);
}

TEST(WokenThread, ARoundRunsAgainWhenTheSleepItAskedForEnds) {
    WokenThread thread;
    std::atomic<int> rounds{0};
    ASSERT_TRUE(thread.Start([&] { return ++rounds, 1; }, nullptr));
    EXPECT_TRUE(Eventually([&] { return rounds >= 5; }));
    EXPECT_TRUE(thread.Stop(1000));
}

TEST(WokenThread, AStuckRoundIsLeftBehindWithinTheBoundAndNoSecondStartsBesideIt) {
    // Never destroyed, as the keeper's: the thread left behind still uses it.
    static WokenThread& thread = *new WokenThread;
    std::atomic<bool> release{false};
    std::atomic<bool> inRound{false};
    std::atomic<int> endings{0};
    ASSERT_TRUE(thread.Start(
        [&] {
            inRound = true;
            // Free again after two seconds, so that a stop past its bound
            // fails the test rather than hangs it.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!release && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(milliseconds(1));
            return -1;
        },
        [&] { ++endings; }));
    ASSERT_TRUE(Eventually([&] { return inRound.load(); }));
    EXPECT_FALSE(thread.Stop(20));
    EXPECT_FALSE(thread.Start([] { return -1; }, nullptr));
    release = true;
    ASSERT_TRUE(Eventually([&] { return endings == 1; }));
    // Once the one left behind has ended, a new one starts.
    ASSERT_TRUE(Eventually([&] { return thread.Start([] { return -1; }, nullptr); }));
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(endings, 1);
}

}  // namespace
