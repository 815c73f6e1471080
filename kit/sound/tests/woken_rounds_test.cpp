// WokenThread without threads: the first round in Start, the others only in
// RunDue, when woken or when their sleep is over, and never inside one
// another. Built on its own, with its own clock.
#include "kit/backend.h"
#include "kit/sound/woken_thread.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint64_t now = 1000;

}  // namespace

uint64_t BackendTicksMs() { return now; }

namespace {

TEST(WokenRounds, RoundsRunWhenWokenOrDueAndOnlyThen) {
    struct Step {
        const char* what;
        int sleepMs;       // what the round before asked for
        bool wake;         // Wake() before RunDue
        uint64_t advance;  // ms the clock moves before RunDue
        int rounds;        // rounds run by this RunDue
    };
    const std::vector<Step> steps = {
        {"no timer, not woken", -1, false, 10000, 0},
        {"no timer, woken", -1, true, 0, 1},
        {"sleep not over", 50, false, 49, 0},
        {"sleep over", 50, false, 50, 1},
        {"woken before its sleep is over", 500, true, 1, 1},
    };
    for (const Step& step : steps) {
        WokenThread thread;
        int rounds = 0;
        int sleepMs = step.sleepMs;
        ASSERT_TRUE(thread.Start([&] { return ++rounds, sleepMs; }, nullptr));
        EXPECT_EQ(rounds, 1) << step.what << ": the first round runs in Start";
        if (step.wake) thread.Wake();
        now += step.advance;
        WokenThread::RunDue();
        EXPECT_EQ(rounds - 1, step.rounds) << step.what;
        // A round that ran has had its wake: the next RunDue at once waits.
        sleepMs = -1;
        const int before = rounds;
        WokenThread::RunDue();
        if (step.rounds > 0) {
            EXPECT_EQ(rounds, before) << step.what << ", again";
        }
        thread.Stop();
    }
}

TEST(WokenRounds, AWakeInsideARoundRunsItAfterNotWithin) {
    WokenThread thread;
    int depth = 0, deepest = 0, rounds = 0;
    ASSERT_TRUE(thread.Start(
        [&] {
            ++depth;
            deepest = std::max(deepest, depth);
            ++rounds;
            if (rounds == 2) {
                thread.Wake();
                WokenThread::RunDue();
            }
            --depth;
            return -1;
        },
        nullptr));
    thread.Wake();
    WokenThread::RunDue();
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(deepest, 1);
    WokenThread::RunDue();
    EXPECT_EQ(rounds, 3) << "the wake from inside the round is kept";
    thread.Stop();
}

TEST(WokenRounds, StopEndsOnceAndNoRoundRunsAfter) {
    WokenThread thread;
    int rounds = 0, endings = 0;
    ASSERT_TRUE(thread.Start([&] { return ++rounds, 0; }, [&] { ++endings; }));
    EXPECT_TRUE(thread.Stop());
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(endings, 1);
    now += 1000;
    WokenThread::RunDue();
    EXPECT_EQ(rounds, 1);
    // Started again, it runs again.
    ASSERT_TRUE(thread.Start([&] { return ++rounds, -1; }, nullptr));
    EXPECT_EQ(rounds, 2);
    thread.Stop();
}

}  // namespace
