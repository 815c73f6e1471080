// The real backends' frame pacing: a steady rate that does not drift, and
// no rush of frames after a stall.
#include "kit/backends/frame_deadline.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int64_t kPeriod = 100;

TEST(FrameDeadline, FollowsTheRateAndStartsAfreshAfterAStall) {
    struct Case {
        const char* what;
        int64_t deadline, now, next;
    };
    for (const Case& c : {
             Case{"the first frame waits for nothing", 0, 5000, 5000},
             Case{"a frame on time keeps the grid", 5100, 5100, 5200},
             Case{"a late wake-up keeps the grid, not now + period", 5100, 5130, 5200},
             Case{"an early wake-up keeps the grid", 5100, 5060, 5200},
             Case{"up to a whole period late still catches up", 5100, 5300, 5200},
             Case{"more than a period late starts afresh from now", 5100, 5301, 5301},
         }) {
        EXPECT_EQ(NextFrameDeadline(c.deadline, c.now, kPeriod), c.next) << c.what;
    }
}

TEST(FrameDeadline, ManyFramesDoNotDriftFromTheRate) {
    // Each frame wakes 7 units late, as a sleep that overshoots would.
    int64_t deadline = 0;
    int64_t now = 1000;
    for (int frame = 0; frame < 1000; ++frame) {
        deadline = NextFrameDeadline(deadline, now, kPeriod);
        now = deadline + 7;
    }
    EXPECT_EQ(deadline, 1000 + 999 * kPeriod);
}

}  // namespace
