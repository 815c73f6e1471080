// What a saved frame shows, read by the game's own geometry: the discs in
// the cells, the marker's column, the cursor's rows and which texts stand.
#ifndef VELMORA_TESTING_FRAME_FACTS_H
#define VELMORA_TESTING_FRAME_FACTS_H

#include "testing/scenario.h"

// What a cell shows: 0 empty, 1 player 1's disc, 2 player 2's disc, -1 other.
int CellShows(const Frame& frame, int row, int column);
// The column whose place above the grid shows the marker; -1 none, -2 several.
int MarkerColumn(const Frame& frame);
// Whether the "->" cursor stands at the row of a menu choice (0 start, 1 exit).
bool CursorAt(const Frame& frame, int choice);

bool WinMessageShown(const Frame& frame);
bool EscHintShown(const Frame& frame);
bool HelpTextShown(const Frame& frame);
// The board screen, by its leftmost grid line.
bool BoardShown(const Frame& frame);
bool Blank(const Frame& frame);

#endif
