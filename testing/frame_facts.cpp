#include "testing/frame_facts.h"

#include "match/board_geometry.h"
#include "title/title_layout.h"

namespace {

// A half-width character cell of the kit's font.
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

}  // namespace

int CellShows(const Frame& frame, int row, int column) {
    const uint32_t p = frame.At(CellX(column), CellY(row));
    if (p == 0) return 0;
    if (p == DiscTileCentre(kPlayer1Tile)) return 1;
    if (p == DiscTileCentre(kPlayer2Tile)) return 2;
    return -1;
}

int MarkerColumn(const Frame& frame) {
    int found = -1;
    for (int column = 0; column < 7; ++column) {
        // Down to the grid's top, where the vertical lines begin.
        if (frame.LitIn(CellX(column) - 20, kMarkerY - 20, CellX(column) + 20, kGridTop) == 0)
            continue;
        if (found != -1) return -2;
        found = column;
    }
    return found;
}

bool CursorAt(const Frame& frame, int choice) {
    const int y = CursorY(choice);
    return frame.LitIn(kCursorX, y, kCursorX + 2 * kGlyphWidth, y + kGlyphHeight) > 0;
}

// "wi" of the message: the rest may lie under the marker.
bool WinMessageShown(const Frame& frame) {
    return frame.LitIn(kWinTextX, kWinTextY, kWinTextX + 18, kWinTextY + kGlyphHeight) > 0;
}

// Between the second and third grid lines, which cross the hint.
bool EscHintShown(const Frame& frame) {
    const int left = kGridLeft + 2 * kCellPitch + 1;
    return frame.LitIn(left, kEscHintY, left + kCellPitch - 1, kEscHintY + kGlyphHeight) > 0;
}

// The part right of the grid and below its bottom line, so that the board
// screen never counts as showing it.
bool HelpTextShown(const Frame& frame) {
    const int right = kHelpTextX + 272;  // 10 half-width and 12 full-width characters
    return frame.LitIn(kGridRight + kGlyphWidth, kHelpTextY + 1, right, kHelpTextY + kGlyphHeight) >
           0;
}

bool BoardShown(const Frame& frame) { return frame.At(kGridLeft, 300) != 0; }

bool Blank(const Frame& frame) { return frame.LitIn(0, 0, frame.width, frame.height) == 0; }
