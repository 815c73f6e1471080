// The title menu: a start item and an exit item.
#ifndef VELMORA_TITLE_TITLE_MENU_H
#define VELMORA_TITLE_TITLE_MENU_H

extern int menuChoice;   // 0 the start item, 1 the exit item
extern int gameStarted;  // 1 once Enter has been seen on the menu

// false when the program is to end.
bool RunTitleMenu();
// true once Enter has left the menu on its start item: the match runs from
// then on.
bool MatchChosen();

#endif
