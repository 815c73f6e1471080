#include "testing/scenario.h"
#include "testing/scenario_cases.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Enter at tick 1 leaves the menu; the board runs from tick 2. Each press in
// `presses` is held for one tick, from tick 3 on, and released in the next.
std::string Match(const std::string& presses, const std::string& rest = "") {
    std::ostringstream script;
    script << "1 Enter\n";
    std::istringstream words(presses);
    std::string key;
    int tick = 3;
    while (words >> key) {
        script << tick << ' ' << key << '\n';
        tick += 2;
    }
    script << rest;
    return script.str();
}

const ScenarioCase kBoardCases[] = {
    {"PlayersTakeTurnsAndADiscShowsFromTheFrameAfterItsDrop",
     Match("Space Space"),
     {{3, "cell(0,0)=empty"},  // drawn before the drop
      {4, "cell(0,0)=p1"},
      {6, "cell(0,0)=p1 cell(1,0)=p2"}}},

    {"HoldingSpaceDropsOneDisc", "1 Enter\n3-20 Space\n", {{21, "cell(0,0)=p1 cell(1,0)=empty"}}},

    // Six drops fill column 0 (ticks 3..13); Space is then held on and on,
    // and moving while it is held drops at once, player 1's turn again.
    {"AFullColumnIgnoresSpaceAndKeepsItArmed",
     Match("Space Space Space Space Space Space", "15-16 Space\n17 Space Right\n"),
     {{16,
       "cell(0,0)=p1 cell(1,0)=p2 cell(2,0)=p1 cell(3,0)=p2 cell(4,0)=p1 cell(5,0)=p2 "
       "cell(0,1)=empty"},
      {18, "marker=1 cell(0,1)=p1"}}},

    {"TheMarkerStopsAtBothEdges",
     Match("Left Right Right Right Right Right Right Right Right"),
     {{4, "marker=0"},  // Left at column 0
      {16, "marker=6"},
      {18, "marker=6"},  // Right at column 6
      {20, "marker=6"}}},

    // Right pressed six times, then held from tick 15; Left at tick 20 moves,
    // and the still-held Right moves back.
    {"RightHeldAgainstTheEdgeStaysArmed",
     Match("Right Right Right Right Right Right", "15-22 Right\n20 Left\n"),
     {{19, "marker=6"}, {20, "marker=5"}, {21, "marker=6"}}},

    {"KeysHeldWhileLeavingTheMenuWaitForARelease",
     "1 Enter Space Right\n2-5 Space Right\n7 Space\n",
     {{5, "marker=0 cell(0,0)=empty"}, {8, "cell(0,0)=p1"}}},  // after a release Space drops

    {"EnterUpAndDownDoNothing",
     Match("Space Right", "9-12 Enter Up Down\n"),
     {{8, "marker=1 cell(0,0)=p1"}, {12, "same-as=8"}}},

    // Player 1 in column 0, player 2 in column 1; the 7th disc (tick 27)
    // wins, shows a frame later, and player 2 still drops after the win.
    {"AVerticalFourWinsInTheFrameOfTheDropAndPlayGoesOn",
     Match("Space Right Space Left Space Right Space Left Space Right Space Left Space",
           "29 Right\n31 Space\n"),
     {{26, "no-win no-hint"},
      {27, "win hint cell(3,0)=empty"},
      {28, "cell(3,0)=p1"},
      {32, "cell(3,1)=p2 win"}}},
};

SCENARIO_CASES(Board, kBoardCases);

// Exact pixels: the corner is the point.
TEST(BoardGrid, TheGridLeavesItsBottomRightCornerDark) {
    const ScenarioResult r = RunScenario("1 Enter\n2 save\n");
    ASSERT_TRUE(r.frames.count(2)) << r.output;
    const Frame& frame = r.frames.at(2);
    EXPECT_EQ(frame.At(432, 450), 0u);
    for (auto [x, y] : {std::pair{117, 140},
                        {432, 140},
                        {117, 450},
                        {431, 450},
                        {432, 449},
                        {117, 180},
                        {432, 180},
                        {275, 450}})
        EXPECT_NE(frame.At(x, y), 0u) << x << ", " << y;
    EXPECT_EQ(frame.At(116, 300), 0u);
    EXPECT_EQ(frame.At(433, 300), 0u);
    EXPECT_EQ(frame.At(300, 451), 0u);
    EXPECT_EQ(frame.At(300, 139), 0u);
}

}  // namespace
