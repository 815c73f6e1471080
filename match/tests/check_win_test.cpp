/*
 * Puts discs straight into the global board, runs CheckWin and judges it by both its return value
 * and the pixels it leaves. Check turns those into a Found by comparing the whole frame with a
 * reference frame for each message, so a wrong, extra or missing drawing fails as surely as a
 * wrong result. The cases cover single windows, boards without a line, longer lines and the scan
 * order when both players have one.
 */
#include "assets/assets.h"
#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"
#include "match/board.h"
#include "platform/platform.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Found { None, Player1, Player2 };

// Rows from the top (row 5) down to row 0: 'X' player 1, 'O' player 2.
void SetBoard(const std::vector<std::string>& rows) {
    // A failed ASSERT leaves only SetBoard, not the calling test, so a misshapen board is reported
    // and the test runs on with the cells set so far.
    ASSERT_EQ(rows.size(), 6u);
    for (int r = 0; r < kRows; ++r) {
        const std::string& text = rows[static_cast<size_t>(kRows - 1 - r)];
        ASSERT_EQ(text.size(), 7u);
        for (int c = 0; c < kColumns; ++c)
            board[r][c] = text[static_cast<size_t>(c)] == 'X'   ? 1
                          : text[static_cast<size_t>(c)] == 'O' ? -1
                                                                : 0;
    }
}

void ClearBoard() {
    for (auto& row : board)
        for (int& cell : row) cell = 0;
}

std::vector<uint32_t> Screen() { return FrameForReading().pixels; }

// The literal 100, 100 repeats kWinTextX and kWinTextY, so moving the message in the game makes
// Check fail until this follows.
std::vector<uint32_t> ScreenWithText(const char* text) {
    ClearTarget(0);
    DrawTextAt(100, 100, text, white, 0);
    return Screen();
}

// Runs the check on a cleared screen and tells what it drew and returned.
Found Check() {
    // Both references are drawn once, on the first call, and kept for later tests. Drawing them
    // overwrites the screen, so they must come before the clearing below, or CheckWin would draw
    // over "win 2P".
    static const std::vector<uint32_t> win1 = ScreenWithText("win 1P");
    static const std::vector<uint32_t> win2 = ScreenWithText("win 2P");
    ClearTarget(0);
    const int result = CheckWin();
    const std::vector<uint32_t> drawn = Screen();
    if (result == 0) {
        EXPECT_EQ(LitPixelCount(), 0) << "nothing may be drawn without a line";
        return Found::None;
    }
    EXPECT_EQ(result, 1);
    if (drawn == win1) return Found::Player1;
    if (drawn == win2) return Found::Player2;
    ADD_FAILURE() << "a line was reported but neither message was drawn alone";
    return Found::None;
}

class CheckWinTest : public ::testing::Test {
protected:
    // The board is global and keeps its discs from one test to the next.
    void SetUp() override { ClearBoard(); }
    ScopedKit kit;
};

struct Direction {
    int dr, dc;
    const char* name;
};

TEST_F(CheckWinTest, FindsEveryWindowOfFourForBothPlayers) {
    const Direction directions[] = {
        {0, 1, "across"}, {1, 0, "up"}, {1, 1, "rising right"}, {1, -1, "rising left"}};
    int windows = 0;
    for (const Direction& d : directions) {
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                // Only the far end needs checking: rising left from column 3 ends at column 0 and
                // counts, from column 2 it would end at -1 and is skipped. dr is never negative,
                // so endR needs no lower bound.
                const int endR = r + 3 * d.dr, endC = c + 3 * d.dc;
                if (endR >= kRows || endC < 0 || endC >= kColumns) continue;
                ++windows;
                for (int player : {1, -1}) {
                    ClearBoard();
                    for (int k = 0; k < 4; ++k) board[r + k * d.dr][c + k * d.dc] = player;
                    EXPECT_EQ(Check(), player == 1 ? Found::Player1 : Found::Player2)
                        << d.name << " from row " << r << ", column " << c;
                }
            }
        }
    }
    // 24 across (6 rows x 4 starts), 21 up (3 x 7) and 12 for each diagonal (3 x 4); a wrong skip
    // above would otherwise pass unnoticed.
    EXPECT_EQ(windows, 69);
}

TEST_F(CheckWinTest, BoardsWithoutALineReportNothing) {
    const std::vector<std::vector<std::string>> boards = {
        {".......", ".......", ".......", ".......", ".......", "......."},
        // Full, and no four anywhere.
        {"XOOOXOX", "OXXOXOX", "OXOOXXX", "XXOXOXO", "XOOOXXO", "XOXOXOO"},
        // Three in every direction, broken by the other player.
        {".......", ".......", ".......", "XO.....", "XXO....", "XXXOXXX"},
        // Four equal discs that are not in one line.
        {".......", ".......", ".......", ".......", "XX.....", "XX....."},
    };
    for (const auto& rows : boards) {
        SetBoard(rows);
        EXPECT_EQ(Check(), Found::None) << rows[5];
    }
}

TEST_F(CheckWinTest, LineOfFiveOrMoreIsFound) {
    // Windows overlap here, but each sums just four cells, so columns 0 to 3 already give exactly
    // -4.
    SetBoard({".......", ".......", ".......", ".......", ".......", "OOOOOOO"});
    EXPECT_EQ(Check(), Found::Player2);
    SetBoard({".......", "X......", "X......", "X......", "X......", "X......"});
    EXPECT_EQ(Check(), Found::Player1);
}

TEST_F(CheckWinTest, TheScanOrderDecidesWhenBothPlayersHaveALine) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        Found expected;
    };
    // Each board pins one step of CheckWin's order. Within one window both of player 1's sums are
    // tested before player 2's, so player 1 wins whichever of the two has the row. In the last
    // case player 2's diagonal from column 0 is met at j = 0, player 1's from column 5 only at j =
    // 1.
    const Case cases[] = {
        {"a column of player 2 in column 0 comes before a row of player 1 in row 3",
         {".......", ".......", "OXXXX..", "O......", "O......", "O......"},
         Found::Player2},
        {"a row of player 1 in row 0 comes before a column of player 2 in column 6",
         {".......", ".......", "......O", "......O", "......O", "XXXX..O"},
         Found::Player1},
        {"a straight line comes before a diagonal that starts earlier",
         {".......", ".......", "...X...", "..X....", ".X.....", "X..OOOO"},
         Found::Player2},
        {"in one window a row of player 1 comes before a column of player 2",
         {".......", "O......", "O......", "O......", "O......", ".XXXX.."},
         Found::Player1},
        {"in one window a column of player 1 comes before a row of player 2",
         {".......", "X......", "X......", "X......", "X......", ".OOOO.."},
         Found::Player1},
        {"the top row, columns 3 to 6",
         {"...XXXX", ".......", ".......", ".......", ".......", "......."},
         Found::Player1},
        {"the rightmost column, rows 2 to 5",
         {"......O", "......O", "......O", "......O", ".......", "......."},
         Found::Player2},
        {"a diagonal rising to the left from row 0, column 6",
         {".......", ".......", "...X...", "....X..", ".....X.", "......X"},
         Found::Player1},
        {"a diagonal in an earlier window comes before a later one",
         {".......", ".......", "..XO...", "..OX...", ".O..X..", "O....X."},
         Found::Player2},
    };
    for (const Case& c : cases) {
        SetBoard(c.rows);
        EXPECT_EQ(Check(), c.expected) << c.what;
    }
}

}  // namespace
