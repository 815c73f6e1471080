// Where the board screen puts things, in pixels of the 640 x 480 frame;
// the scenario tests read their frames by the same numbers.
#ifndef VELMORA_MATCH_BOARD_GEOMETRY_H
#define VELMORA_MATCH_BOARD_GEOMETRY_H

// The grid: vertical lines from kGridTop down to kGridBottom, horizontal
// ones from kGridLeft to kGridRight; the top row of cells is left open.
constexpr int kCellPitch = 45;
constexpr int kGridLeft = 117;
constexpr int kGridRight = kGridLeft + 7 * kCellPitch;
constexpr int kGridTop = 140;
constexpr int kGridBottom = 450;

// The centre of the cell in a column (0 at the left) and a row (0 at the bottom).
constexpr int CellX(int column) { return 140 + kCellPitch * column; }
constexpr int CellY(int row) { return 427 - kCellPitch * row; }
// The marker's centre, above the open top of the grid.
constexpr int kMarkerY = 130;

constexpr int kPlayer1Tile = 3;
constexpr int kPlayer2Tile = 1;

// Top-left corners of the win message and of the Esc hint.
constexpr int kWinTextX = 100;
constexpr int kWinTextY = 100;
constexpr int kEscHintX = 200;
constexpr int kEscHintY = 200;

#endif
