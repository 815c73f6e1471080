#include "testing/scenario.h"

#include <gtest/gtest.h>

namespace {

// The "->" cursor: 16 x 16 pixels at its row.
bool CursorAt(const Frame& frame, int row) {
    const int y = 300 + 100 * row;
    return frame.LitIn(200, y, 216, y + 16) > 0;
}

TEST(TitleMenu, EnterOnTheExitItemEndsInThatFrame) {
    const ScenarioResult r = RunScenario("3 Down\n5 Enter\nend 5\n");
    EXPECT_EQ(r.runnerStatus, 0) << r.output;
    EXPECT_EQ(r.gameStatus, 0);
}

TEST(TitleMenu, DownAndEnterTogetherAtTheStartItemEnd) {
    const ScenarioResult r = RunScenario("3 Down Enter\nend 3\n");
    EXPECT_EQ(r.runnerStatus, 0) << r.output;
}

TEST(TitleMenu, TheFrameInWhichDownActsShowsTheCursorOnBothRows) {
    const ScenarioResult r = RunScenario("1 save\n2 Down save\n3 Down save\n4 save\n");
    ASSERT_EQ(r.frames.size(), 4u) << r.output;
    struct Expected {
        int tick;
        bool start, exit;
    };
    for (const Expected& e : {Expected{1, true, false}, Expected{2, true, true},
                              Expected{3, false, true}, Expected{4, false, true}}) {
        const Frame& frame = r.frames.at(e.tick);
        EXPECT_EQ(CursorAt(frame, 0), e.start) << "tick " << e.tick;
        EXPECT_EQ(CursorAt(frame, 1), e.exit) << "tick " << e.tick;
    }
}

TEST(TitleMenu, DownAndUpTogetherChooseTheExitItem) {
    const ScenarioResult r = RunScenario("2 Down Up\n3 save\n4 Enter\nend 4\n");
    EXPECT_EQ(r.runnerStatus, 0) << r.output;
    ASSERT_TRUE(r.frames.count(3));
    EXPECT_FALSE(CursorAt(r.frames.at(3), 0));
    EXPECT_TRUE(CursorAt(r.frames.at(3), 1));
}

TEST(TitleMenu, UpAfterDownReturnsToTheStartItem) {
    const ScenarioResult r = RunScenario("2 Down\n3 Up\n4 save\n5 Enter save\n6 save\n");
    ASSERT_EQ(r.frames.size(), 3u) << r.output;
    EXPECT_TRUE(CursorAt(r.frames.at(4), 0));
    EXPECT_FALSE(CursorAt(r.frames.at(4), 1));
    // Enter on the start item: a blank frame, then the board (a grid line).
    EXPECT_EQ(r.frames.at(5).LitIn(0, 0, 640, 480), 0);
    EXPECT_NE(r.frames.at(6).At(117, 300), 0u);
}

TEST(TitleMenu, HoldingEnterOnTheStartItemLeavesTheMenu) {
    const ScenarioResult r = RunScenario("2-4 Enter save\n5 save\n");
    ASSERT_EQ(r.frames.size(), 4u) << r.output;
    EXPECT_EQ(r.frames.at(2).LitIn(0, 0, 640, 480), 0) << "the frame Enter is seen in is blank";
    for (int tick : {3, 4, 5}) {
        EXPECT_NE(r.frames.at(tick).At(117, 300), 0u) << "board in tick " << tick;
        EXPECT_EQ(r.frames.at(tick).LitIn(440, 451, 612, 466), 0) << "no help text in tick " << tick;
    }
}

TEST(TitleMenu, ShowsThePicturesWhereTheyBelong) {
    const ScenarioResult r = RunScenario("1 save\n");
    ASSERT_TRUE(r.frames.count(1)) << r.output;
    const Frame& frame = r.frames.at(1);
    EXPECT_GT(frame.LitIn(220, 40, 420, 160), 0) << "title";
    EXPECT_GT(frame.LitIn(220, 280, 420, 320), 0) << "start item";
    EXPECT_GT(frame.LitIn(220, 380, 420, 420), 0) << "exit item";
    for (int k = 0; k < 9; ++k) {
        const int x = 140 + 45 * k;
        EXPECT_EQ(frame.At(x, 200), DiscTileCentre(0)) << "upper row, disc " << k;
        EXPECT_EQ(frame.At(x, 245), DiscTileCentre(2)) << "lower row, disc " << k;
    }
    EXPECT_GT(frame.LitIn(340, 450, 612, 466), 0) << "help text";
}

TEST(TitleMenu, WithoutAssetsOnlyTheHelpTextAndTheCursorShow) {
    const ScenarioResult r = RunScenario("1 save\n", ScenarioOptions{false});
    ASSERT_TRUE(r.frames.count(1)) << r.output;
    const Frame& frame = r.frames.at(1);
    const int help = frame.LitIn(340, 450, 612, 466);
    const int cursor = frame.LitIn(200, 300, 216, 316);
    EXPECT_GT(help, 0);
    EXPECT_GT(cursor, 0);
    EXPECT_EQ(frame.LitIn(0, 0, 640, 480), help + cursor) << "nothing else is drawn";
    EXPECT_NE(r.log.find("sozai/title.png"), std::string::npos) << r.log;
}

}  // namespace
