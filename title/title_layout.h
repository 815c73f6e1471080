// Where the title menu puts its texts, in pixels of the 640 x 480 frame;
// the scenario tests read their frames by the same numbers.
#ifndef VELMORA_TITLE_TITLE_LAYOUT_H
#define VELMORA_TITLE_TITLE_LAYOUT_H

// The "->" cursor's top-left corner: left of the start item (choice 0) or
// of the exit item (choice 1).
constexpr int kCursorX = 200;
constexpr int CursorY(int choice) { return 300 + 100 * choice; }

// The help text's top-left corner.
constexpr int kHelpTextX = 340;
constexpr int kHelpTextY = 450;

#endif
