// The hold, pass by pass on the headless backend: a loop drawing a frame
// that depends only on the keys, as the game's does, through scripted ticks.
#include "kit/frame/frame_hold.h"
#include "kit/backends/headless.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "testing/environment.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One character a tick: '.' nothing, 'S' Space held, 'x' exposed,
// 'i' inactive, 'c' closed.
std::vector<HeadlessTick> Ticks(const std::string& pattern) {
    std::vector<HeadlessTick> ticks(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        ticks[i].keys[kKeySpace] = pattern[i] == 'S';
        ticks[i].exposed = pattern[i] == 'x';
        ticks[i].inactive = pattern[i] == 'i';
        ticks[i].close = pattern[i] == 'c';
    }
    return ticks;
}

struct LoopResult {
    std::vector<int> held;
    int passes = 0;
    int wholeSends = 0;  // presents that sent the whole frame
};

// Passes as the game's loop makes them, until a call fails. `animate`
// draws a frame that changes every pass, as a game counting frames would.
LoopResult RunLoop(const std::string& pattern, bool animate = false) {
    ScopedWorkDir dir;
    HeadlessConfig config;
    config.ticks = Ticks(pattern);
    LoopResult result;
    config.onPresent = [&](int, const uint32_t*) {
        const std::vector<KitRect>& sent = HeadlessLastSent();
        result.wholeSends += sent.size() == 1 && sent[0].right - sent[0].left == 640 &&
                             sent[0].bottom - sent[0].top == 480;
    };
    HeadlessConfigure(config);
    ChangeWindowMode(1);
    EXPECT_EQ(PlatformInit(), 0);
    SelectDrawTarget(-2);
    for (int pass = 0;; ++pass) {
        if (PresentFrame() != 0 || PumpMessages() != 0 || ClearTarget(nullptr) != 0) break;
        ++result.passes;
        DrawTextAt(10, 10, IsKeyDown(kKeySpace) ? "down" : "up", -1, 0);
        if (animate) DrawLineSegment(pass % 640, 0, pass % 640 + 1, 0, -1, 1);
    }
    result.held = HeadlessHeldTicks();
    PlatformEnd();
    return result;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> ticks;
    for (int t = from; t <= to; ++t) ticks.push_back(t);
    return ticks;
}

TEST(Hold, WaitsOnlyAfterPassesAlikeInKeysAndFrame) {
    struct Case {
        const char* what;
        std::string ticks;
        bool animate;
        std::vector<int> held;
    };
    // Tick n is the n-th pass. Passes 2, 3 and 4 repeat the one before:
    // from tick 5 on it waits.
    // clang-format off
    const Case cases[] = {
        {"nothing changes",             "..........",         false, Range(5, 9)},
        {"a key pressed and kept",      "...SSSSSSSSS",       false, Range(7, 11)},
        {"a key pressed and let go",    "...SSSSSSS........", false, {7, 8, 9, 14, 15, 16, 17}},
        {"keys changing every pass",    ".S.S.S.S.S.S",       false, {}},
        {"a frame changing every pass", "..........",         true,  {}},
        {"an exposure starts again",    "...x......",         false, Range(7, 9)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunLoop(c.ticks, c.animate).held, c.held);
    }
}

TEST(Hold, WhileHeldExposuresAreAnsweredAndKeysKeptWaitOn) {
    // Held from tick 5; the exposures get the frame again (a present, which
    // takes a tick here), the same keys read again change nothing, and
    // Space wakes it.
    const LoopResult r = RunLoop(".......x...x.SS");
    EXPECT_EQ(r.held, (std::vector<int>{5, 6, 8, 9, 10, 12}));
    // The first two frames go whole, as nothing was known before them;
    // then the two re-sends and nothing else.
    EXPECT_EQ(r.wholeSends, 4);
}

TEST(Hold, ClosingOrLeavingTheWindowEndsTheWait) {
    {
        SCOPED_TRACE("closed while held: the next call fails, nothing more is shown");
        const LoopResult r = RunLoop("........c...");
        EXPECT_EQ(r.held, Range(5, 7));
        EXPECT_EQ(r.passes, 4);
    }
    {
        SCOPED_TRACE("inactive while held: it waits as for any inactive window, then goes on");
        const LoopResult r = RunLoop("........iii.....");
        EXPECT_EQ(r.held, (std::vector<int>{5, 6, 7, 15}));
    }
}

TEST(Hold, TheSwitchTurnsItOff) {
    SetEnvironment("VELMORA_HOLD", "off");
    const LoopResult r = RunLoop("..........");
    SetEnvironment("VELMORA_HOLD", "");
    EXPECT_TRUE(r.held.empty());
    EXPECT_EQ(r.passes, 9);
}

}  // namespace
