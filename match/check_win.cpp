#include "match/board.h"

#include "assets/assets.h"
#include "match/board_geometry.h"
#include "platform/platform.h"

namespace {

// A window of four is a line exactly when its sum is one of these: a cell
// holds only 0, +1 or -1.
constexpr int fourOfPlayer1 = 4;
constexpr int fourOfPlayer2 = -4;

// The check announces as it finds: the board step draws nothing for a win
// but the Esc hint.
int Announce(int player) {
    DrawTextAt(kWinTextX, kWinTextY, player == 1 ? "win 1P" : "win 2P", white, 0);
    return 1;
}

}  // namespace

// A line is four cells; a window of four starts this many places along a row or column.
constexpr int kLine = 4;
constexpr int kStartsInRow = kColumns - kLine + 1;
constexpr int kStartsInColumn = kRows - kLine + 1;
constexpr int kLastColumn = kColumns - 1;

// Rows and columns first, then the diagonals; the first window of four
// whose sum is a whole line decides, so the order of the tests matters.
// The first scan's i names a row and a column at once; the seventh has no row.
int CheckWin() {
    for (int i = 0; i < kColumns; ++i) {
        for (int j = 0; j < kStartsInRow; ++j) {
            const bool hasRow = i < kRows;
            const bool hasColumn = j < kStartsInColumn;
            const int across =
                hasRow ? board[i][j] + board[i][j + 1] + board[i][j + 2] + board[i][j + 3] : 0;
            const int upward =
                hasColumn ? board[j][i] + board[j + 1][i] + board[j + 2][i] + board[j + 3][i] : 0;
            if (hasRow && across == fourOfPlayer1) return Announce(1);
            if (hasColumn && upward == fourOfPlayer1) return Announce(1);
            if (hasRow && across == fourOfPlayer2) return Announce(2);
            if (hasColumn && upward == fourOfPlayer2) return Announce(2);
        }
    }
    for (int i = 0; i < kStartsInColumn; ++i) {
        for (int j = 0; j < kStartsInRow; ++j) {
            const int risingRight =
                board[i][j] + board[i + 1][j + 1] + board[i + 2][j + 2] + board[i + 3][j + 3];
            const int risingLeft = board[i][kLastColumn - j] + board[i + 1][kLastColumn - j - 1] +
                                   board[i + 2][kLastColumn - j - 2] +
                                   board[i + 3][kLastColumn - j - 3];
            if (risingRight == fourOfPlayer1) return Announce(1);
            if (risingLeft == fourOfPlayer1) return Announce(1);
            if (risingRight == fourOfPlayer2) return Announce(2);
            if (risingLeft == fourOfPlayer2) return Announce(2);
        }
    }
    return 0;
}
