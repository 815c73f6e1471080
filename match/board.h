// The match: the board, the marker, the drop and the check for four in a line.
#ifndef VELMORA_MATCH_BOARD_H
#define VELMORA_MATCH_BOARD_H

constexpr int kRows = 6;
constexpr int kColumns = 7;

// Row 0 at the bottom, column 0 at the left; 0 empty, +1 player 1, -1 player 2.
extern int board[kRows][kColumns];
extern int selectedColumn;
extern int dropCount;  // even: player 1 drops next
// A key acts only while its flag is 1; a frame with the key up re-arms it.
extern unsigned char spaceReady;
extern unsigned char leftReady;
extern unsigned char rightReady;

void RunBoardScreen();
// 1 when four in a line stand on the board, else 0. It draws the winner's
// message itself, so the message is there in every frame a line stands.
int CheckWin();

#endif
