/*
 * Runs the game on short scripts of numbered ticks and judges it by what RunScenario hands back:
 * exit statuses, the count of loop passes, saved frames and the log text. The tests share no
 * state, since each one makes its own runs.
 */
#include "testing/log_lines.h"
#include "testing/scenario.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(FrameLoop, EscEndsTheRunInTheFrameItIsFirstSeen) {
    struct Case {
        const char* where;
        const char* script;
    };
    for (const Case& c :
         {Case{"title", "4 Esc\nend 4\n"}, Case{"match", "2 Enter\n6 Esc\nend 6\n"}}) {
        const ScenarioResult r = RunScenario(c.script);
        EXPECT_EQ(r.runnerStatus, 0) << c.where << ": " << r.output;
        EXPECT_EQ(r.gameStatus, 0) << c.where;
    }
}

TEST(FrameLoop, TheFirstPresentShowsBlackAndEachPassShowsTheLastOne) {
    const ScenarioResult r = RunScenario("0 save\n1 save\n");
    // Checked first because at() throws on a tick that was not saved.
    ASSERT_TRUE(r.frames.count(0) && r.frames.count(1)) << r.output;
    EXPECT_EQ(r.frames.at(0).LitIn(0, 0, 640, 480), 0);
    EXPECT_GT(r.frames.at(1).LitIn(0, 0, 640, 480), 0);
}

TEST(FrameLoop, AClosedWindowEndsAtTheNextCheckAndShowsNoFurtherFrame) {
    const ScenarioResult r = RunScenario("2 save\n3 close save\nend 3\n");
    EXPECT_EQ(r.runnerStatus, 0) << r.output;
    // Ticks 0, 1 and 2 make the three passes; the close in tick 3 stops a fourth.
    EXPECT_EQ(r.passes, 3);
    EXPECT_TRUE(r.frames.count(2));
    // The save asked for in tick 3 comes back here instead of in frames.
    EXPECT_EQ(r.notShown, std::vector<int>{3});
}

TEST(FrameLoop, LostFocusFreezesTheGameUntilItReturns) {
    // Down held only while inactive is never seen; the menu goes on as it was.
    const ScenarioResult r = RunScenario("3 save\n4-9 inactive Down\n10 save\n11 Enter\n");
    ASSERT_TRUE(r.frames.count(3) && r.frames.count(10)) << r.output;
    EXPECT_EQ(r.frames.at(3), r.frames.at(10));
    // Ticks 4 to 9 are the six inactive ones; every other tick up to the end must give one pass.
    EXPECT_EQ(r.passes, r.endTick - 6) << "no pass ran while inactive";
}

TEST(FrameLoop, WithoutAnyAssetsTheLoopRunsAndEscEndsIt) {
    const ScenarioResult r =
        RunScenario("2 Enter\n3-5\n6 Esc save\nend 6\n", ScenarioOptions{false});
    EXPECT_EQ(r.runnerStatus, 0) << r.output;
    EXPECT_EQ(r.gameStatus, 0);
}

TEST(Startup, WhenTheKitCannotStartTheGameEndsAtItsFirstPresent) {
    struct Case {
        const char* what;
        const char* script;
        bool logged;
    };
    for (const Case& c : {Case{"another copy runs", "othercopy\n1 Down\n", false},
                          Case{"no display", "nodisplay\n1 Down\n", true}}) {
        const ScenarioResult r = RunScenario(c.script);
        EXPECT_EQ(r.gameStatus, 0) << c.what << ": " << r.output;
        EXPECT_EQ(r.passes, 0) << c.what;
        // Compared both ways: a second copy must leave the log empty, a missing display must not.
        EXPECT_EQ(!r.log.empty(), c.logged) << c.what << ": " << r.log;
    }
}

TEST(Log, EveryLineHasTheTimeTabsAndCrLf) {
    const ScenarioResult r = RunScenario("2 Esc\n", ScenarioOptions{false});
    ASSERT_FALSE(r.log.empty());
    // Looked at apart from the loop, because getline reads a last line alike with or without its
    // newline.
    ASSERT_EQ(r.log.substr(r.log.size() - 2), "\r\n");
    std::istringstream lines(r.log);
    std::string text;
    int count = 0, nested = 0;
    while (std::getline(lines, text)) {
        ASSERT_FALSE(text.empty());
        // getline takes off only the newline, so the carriage return is still there to check and
        // drop.
        ASSERT_EQ(text.back(), '\r') << "line " << count;
        text.pop_back();
        EXPECT_TRUE(IsLogLine(text)) << text;
        // A colon followed by a tab marks a nested line; each such line adds one.
        nested += text.find(":\t") != std::string::npos;
        ++count;
    }
    EXPECT_GE(count, 3);
    EXPECT_GT(nested, 0) << "start-up lines are nested";
    EXPECT_NE(r.log.find("sozai/ball.png"), std::string::npos) << "failed loads name their path";
}

}  // namespace
