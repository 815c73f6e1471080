#include "testing/scenario.h"
#include "testing/scenario_cases.h"

#include <gtest/gtest.h>

namespace {

const ScenarioCase kTitleCases[] = {
    {"EnterOnTheExitItemEndsInThatFrame", "3 Down\n5 Enter\nend 5\n", {}},

    // The same run sets the exit item and then sees Enter.
    {"DownAndEnterTogetherAtTheStartItemEnd", "3 Down Enter\nend 3\n", {}},

    // The first run of the frame draws the old row, the second the new one.
    {"TheFrameInWhichDownActsShowsTheCursorOnBothRows",
     "2 Down\n3 Down\n",
     {{1, "cursor=start"}, {2, "cursor=both"}, {3, "cursor=exit"}, {4, "cursor=exit"}}},

    {"DownAndUpTogetherChooseTheExitItem", "2 Down Up\n4 Enter\nend 4\n", {{3, "cursor=exit"}}},

    // Enter on the start item: a blank frame, then the board.
    {"UpAfterDownReturnsToTheStartItem",
     "2 Down\n3 Up\n5 Enter\n",
     {{4, "cursor=start"}, {5, "blank"}, {6, "board"}}},

    {"HoldingEnterOnTheStartItemLeavesTheMenu",
     "2-4 Enter\n",
     {{2, "blank"},  // the frame Enter is seen in
      {3, "board no-help"},
      {4, "board no-help"},
      {5, "board no-help"}}},
};

SCENARIO_CASES(TitleMenu, kTitleCases);

// Exact pixels: where each picture lands is the point.
TEST(TitlePictures, ShowsThePicturesWhereTheyBelong) {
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

TEST(TitlePictures, WithoutAssetsOnlyTheHelpTextAndTheCursorShow) {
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
