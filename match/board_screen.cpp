#include "match/board.h"

#include "assets/assets.h"
#include "match/board_geometry.h"
#include "platform/key_codes.h"
#include "platform/platform.h"

int board[kRows][kColumns];
int selectedColumn;
int dropCount;
unsigned char spaceReady;
unsigned char leftReady;
unsigned char rightReady;

namespace {

void DrawGrid() {
    for (int k = 0; k <= 7; ++k) {
        const int x = kGridLeft + kCellPitch * k;
        DrawLineSegment(x, kGridTop, x, kGridBottom, white, 1);
    }
    for (int k = 0; k <= 6; ++k) {
        const int y = kGridBottom - kCellPitch * k;
        DrawLineSegment(kGridLeft, y, kGridRight, y, white, 1);
    }
}

void DrawInstructions() {
    // "SPACEキー:玉を落とす"
    DrawTextAt(200, 30, "SPACE\x83\x4c\x81\x5b:\x8b\xca\x82\xf0\x97\x8e\x82\xc6\x82\xb7", white, 0);
    // "←→:落とす場所選択"
    DrawTextAt(200, 50, "\x81\xa9\x81\xa8:\x97\x8e\x82\xc6\x82\xb7\x8f\xea\x8f\x8a\x91\x49\x91\xf0",
               white, 0);
    // "～ルール～"
    DrawTextAt(450, 150, "\x81\x60\x83\x8b\x81\x5b\x83\x8b\x81\x60", white, 0);
    // "縦・横・ななめの"
    DrawTextAt(450, 170, "\x8f\x63\x81\x45\x89\xa1\x81\x45\x82\xc8\x82\xc8\x82\xdf\x82\xcc", white,
               0);
    // "いずれかを4つ並べたら"
    DrawTextAt(450, 190,
               "\x82\xa2\x82\xb8\x82\xea\x82\xa9\x82\xf0"
               "4\x82\xc2\x95\xc0\x82\xd7\x82\xbd\x82\xe7",
               white, 0);
    // "勝ち"
    DrawTextAt(450, 210, "\x8f\x9f\x82\xbf", white, 0);
}

void MoveMarker() {
    if (IsKeyDown(kKeyRight) == 0) {
        rightReady = 1;
    } else if (rightReady == 1 && selectedColumn < kColumns - 1) {
        ++selectedColumn;
        rightReady = 0;
    }
    if (IsKeyDown(kKeyLeft) == 0) {
        leftReady = 1;
    } else if (leftReady == 1 && selectedColumn > 0) {
        --selectedColumn;
        leftReady = 0;
    }
}

void DrawDiscs() {
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (board[row][column] == 1) {
                DrawImageAt(CellX(column), CellY(row), ballTiles[kPlayer1Tile]);
            } else if (board[row][column] == -1) {
                DrawImageAt(CellX(column), CellY(row), ballTiles[kPlayer2Tile]);
            }
        }
    }
}

void DropDisc() {
    if (IsKeyDown(kKeySpace) == 0) {
        spaceReady = 1;
        return;
    }
    if (spaceReady != 1) return;
    for (int row = 0; row < kRows; ++row) {
        if (board[row][selectedColumn] == 0) {
            board[row][selectedColumn] = dropCount % 2 == 0 ? 1 : -1;
            ++dropCount;
            spaceReady = 0;
            return;
        }
    }
    // A full column takes nothing and leaves Space armed.
}

// Drawing and the column choice in one: Left and Right act between the
// instructions and the marker, so the marker shows the new column in the
// same frame. Discs come before the drop, so a new disc shows a frame later.
void DrawBoard() {
    DrawGrid();
    DrawInstructions();
    MoveMarker();
    DrawImageAt(CellX(selectedColumn), kMarkerY, markerImage);
    DrawDiscs();
}

}  // namespace

void RunBoardScreen() {
    DrawBoard();
    DropDisc();
    if (CheckWin() == 1) {
        // "Escで終了"
        DrawTextAt(kEscHintX, kEscHintY, "Esc\x82\xc5\x8f\x49\x97\xb9", white, 0);
    }
}
