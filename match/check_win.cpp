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

// Rows and columns first, then the diagonals; the first window of four
// whose sum is a whole line decides, so the order of the tests matters.
int CheckWin() {
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 4; ++j) {
            const bool hasRow = i < kRows;
            const bool hasColumn = j < 3;
            const int h =
                hasRow ? board[i][j] + board[i][j + 1] + board[i][j + 2] + board[i][j + 3] : 0;
            const int v =
                hasColumn ? board[j][i] + board[j + 1][i] + board[j + 2][i] + board[j + 3][i] : 0;
            if (hasRow && h == fourOfPlayer1) return Announce(1);
            if (hasColumn && v == fourOfPlayer1) return Announce(1);
            if (hasRow && h == fourOfPlayer2) return Announce(2);
            if (hasColumn && v == fourOfPlayer2) return Announce(2);
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            const int d =
                board[i][j] + board[i + 1][j + 1] + board[i + 2][j + 2] + board[i + 3][j + 3];
            const int e =
                board[i][6 - j] + board[i + 1][5 - j] + board[i + 2][4 - j] + board[i + 3][3 - j];
            if (d == fourOfPlayer1) return Announce(1);
            if (e == fourOfPlayer1) return Announce(1);
            if (d == fourOfPlayer2) return Announce(2);
            if (e == fourOfPlayer2) return Announce(2);
        }
    }
    return 0;
}
