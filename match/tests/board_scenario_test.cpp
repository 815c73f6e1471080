#include "testing/scenario.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

constexpr int kPlayer1Tile = 3;
constexpr int kPlayer2Tile = 1;

int CellX(int column) { return 140 + 45 * column; }
int CellY(int row) { return 427 - 45 * row; }

// What a cell shows: 0 empty, 1 player 1's disc, 2 player 2's disc, -1 other.
int CellShows(const Frame& frame, int row, int column) {
    const uint32_t p = frame.At(CellX(column), CellY(row));
    if (p == 0) return 0;
    if (p == DiscTileCentre(kPlayer1Tile)) return 1;
    if (p == DiscTileCentre(kPlayer2Tile)) return 2;
    return -1;
}

// The column whose place above the grid shows the marker, or -1.
int MarkerColumn(const Frame& frame) {
    int found = -1;
    for (int column = 0; column < 7; ++column) {
        if (frame.LitIn(CellX(column) - 20, 110, CellX(column) + 20, 140) == 0) continue;
        if (found != -1) return -2;
        found = column;
    }
    return found;
}

// "wi" of the message: the rest may lie under the marker.
bool WinMessageShown(const Frame& frame) { return frame.LitIn(100, 100, 118, 116) > 0; }
// Between the grid lines at x = 207 and 252.
bool HintShown(const Frame& frame) { return frame.LitIn(208, 200, 252, 216) > 0; }

// Enter at tick 1 leaves the menu; the board runs from tick 2. Each press in
// `presses` is held for one tick and released in the next.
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

TEST(Board, PlayersTakeTurnsAndADiscShowsFromTheFrameAfterItsDrop) {
    const ScenarioResult r = RunScenario(Match("Space Space", "3 save\n4 save\n6 save\n"));
    ASSERT_EQ(r.frames.size(), 3u) << r.output;
    EXPECT_EQ(CellShows(r.frames.at(3), 0, 0), 0) << "drawn before the drop";
    EXPECT_EQ(CellShows(r.frames.at(4), 0, 0), 1) << "the first disc is player 1's";
    EXPECT_EQ(CellShows(r.frames.at(6), 0, 0), 1);
    EXPECT_EQ(CellShows(r.frames.at(6), 1, 0), 2) << "the second disc is player 2's";
}

TEST(Board, HoldingSpaceDropsOneDisc) {
    const ScenarioResult r = RunScenario("1 Enter\n3-20 Space\n21 save\n");
    ASSERT_TRUE(r.frames.count(21)) << r.output;
    EXPECT_EQ(CellShows(r.frames.at(21), 0, 0), 1);
    EXPECT_EQ(CellShows(r.frames.at(21), 1, 0), 0);
}

TEST(Board, AFullColumnIgnoresSpaceAndKeepsItArmed) {
    // Six drops fill column 0 (ticks 3..13); Space is then held on and on.
    const ScenarioResult r = RunScenario(
        Match("Space Space Space Space Space Space", "15-16 Space\n16 save\n17 Space Right\n18 save\n"));
    ASSERT_EQ(r.frames.size(), 2u) << r.output;
    const Frame& full = r.frames.at(16);
    for (int row = 0; row < 6; ++row) EXPECT_EQ(CellShows(full, row, 0), row % 2 + 1) << row;
    EXPECT_EQ(CellShows(full, 0, 1), 0);
    // Moving while Space is still held drops at once, and it is player 1's turn.
    EXPECT_EQ(MarkerColumn(r.frames.at(18)), 1);
    EXPECT_EQ(CellShows(r.frames.at(18), 0, 1), 1);
}

TEST(Board, TheMarkerStopsAtBothEdges) {
    const ScenarioResult r = RunScenario(
        Match("Left Right Right Right Right Right Right Right Right",
              "4 save\n16 save\n18 save\n20 save\n"));
    ASSERT_EQ(r.frames.size(), 4u) << r.output;
    EXPECT_EQ(MarkerColumn(r.frames.at(4)), 0) << "Left at column 0";
    EXPECT_EQ(MarkerColumn(r.frames.at(16)), 6);
    EXPECT_EQ(MarkerColumn(r.frames.at(18)), 6) << "Right at column 6";
    EXPECT_EQ(MarkerColumn(r.frames.at(20)), 6);
}

TEST(Board, RightHeldAgainstTheEdgeStaysArmed) {
    // Right pressed six times, then held from tick 15; Left at tick 20.
    const ScenarioResult r = RunScenario(Match("Right Right Right Right Right Right",
                                               "15-22 Right\n20 Left\n19 save\n20 save\n21 save\n"));
    ASSERT_EQ(r.frames.size(), 3u) << r.output;
    EXPECT_EQ(MarkerColumn(r.frames.at(19)), 6);
    EXPECT_EQ(MarkerColumn(r.frames.at(20)), 5) << "Left moves";
    EXPECT_EQ(MarkerColumn(r.frames.at(21)), 6) << "the still-held Right moves back";
}

TEST(Board, KeysHeldWhileLeavingTheMenuWaitForARelease) {
    const ScenarioResult r = RunScenario("1 Enter Space Right\n2-5 Space Right\n5 save\n7 Space\n8 save\n");
    ASSERT_EQ(r.frames.size(), 2u) << r.output;
    EXPECT_EQ(MarkerColumn(r.frames.at(5)), 0);
    EXPECT_EQ(CellShows(r.frames.at(5), 0, 0), 0);
    EXPECT_EQ(CellShows(r.frames.at(8), 0, 0), 1) << "after a release Space drops";
}

TEST(Board, EnterUpAndDownDoNothing) {
    const ScenarioResult r = RunScenario(Match("Space Right", "8 save\n9-12 Enter Up Down\n12 save\n"));
    ASSERT_EQ(r.frames.size(), 2u) << r.output;
    EXPECT_EQ(r.frames.at(8), r.frames.at(12));
}

TEST(Board, TheGridLeavesItsBottomRightCornerDark) {
    const ScenarioResult r = RunScenario("1 Enter\n2 save\n");
    ASSERT_TRUE(r.frames.count(2)) << r.output;
    const Frame& frame = r.frames.at(2);
    EXPECT_EQ(frame.At(432, 450), 0u);
    for (auto [x, y] : {std::pair{117, 140}, {432, 140}, {117, 450}, {431, 450}, {432, 449},
                        {117, 180}, {432, 180}, {275, 450}})
        EXPECT_NE(frame.At(x, y), 0u) << x << ", " << y;
    EXPECT_EQ(frame.At(116, 300), 0u);
    EXPECT_EQ(frame.At(433, 300), 0u);
    EXPECT_EQ(frame.At(300, 451), 0u);
    EXPECT_EQ(frame.At(300, 139), 0u);
}

TEST(Board, AVerticalFourWinsInTheFrameOfTheDropAndPlayGoesOn) {
    // Player 1 in column 0, player 2 in column 1; the 7th disc (tick 27) wins.
    const std::string presses =
        "Space Right Space Left Space Right Space Left Space Right Space Left Space";
    const ScenarioResult r = RunScenario(Match(presses, "26 save\n27 save\n28 save\n29 Right\n31 Space\n32 save\n"));
    ASSERT_EQ(r.frames.size(), 4u) << r.output;
    EXPECT_FALSE(WinMessageShown(r.frames.at(26)));
    EXPECT_FALSE(HintShown(r.frames.at(26)));
    EXPECT_TRUE(WinMessageShown(r.frames.at(27)));
    EXPECT_TRUE(HintShown(r.frames.at(27)));
    EXPECT_EQ(CellShows(r.frames.at(27), 3, 0), 0) << "the winning disc shows a frame later";
    EXPECT_EQ(CellShows(r.frames.at(28), 3, 0), 1);
    EXPECT_EQ(CellShows(r.frames.at(32), 3, 1), 2) << "player 2 still drops after the win";
    EXPECT_TRUE(WinMessageShown(r.frames.at(32)));
}

}  // namespace
