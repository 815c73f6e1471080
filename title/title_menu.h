// The title menu: a start item and an exit item.
#ifndef VELMORA_TITLE_TITLE_MENU_H
#define VELMORA_TITLE_TITLE_MENU_H

extern int menuChoice;   // 0 the start item, 1 the exit item
extern int gameStarted;  // 1 once Enter has been seen on the menu
extern unsigned char keyState[256];

// false when the program is to end.
bool RunTitleMenu();

#endif
