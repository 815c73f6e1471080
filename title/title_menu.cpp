#include "title/title_menu.h"

#include "assets/assets.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "title/title_layout.h"

int menuChoice;
int gameStarted;

namespace {

unsigned char keyState[256];

void DrawTitleMenu() {
    DrawImageAt(320, 100, titleImage);
    DrawImageAt(320, 300, startImage);
    DrawImageAt(320, 400, exitImage);
    for (int k = 0; k <= 8; ++k) {
        DrawImageAt(140 + 45 * k, 200, ballTiles[0]);
        DrawImageAt(140 + 45 * k, 245, ballTiles[2]);
    }
    // "↑↓:操作, Enter:決定 となっとるよ"
    DrawTextAt(kHelpTextX, kHelpTextY,
               "\x81\xaa\x81\xab:\x91\x80\x8d\xec, Enter:\x8c\x88\x92\xe8 "
               "\x82\xc6\x82\xc8\x82\xc1\x82\xc6\x82\xe9\x82\xe6",
               white, 0);
    DrawTextAt(kCursorX, CursorY(menuChoice), "->", white, 0);
}

}  // namespace

bool RunTitleMenu() {
    // Held Enter blanks the screen on purpose: the frame in which the menu
    // is left shows nothing, and the board follows in the next one.
    if (IsKeyDown(kKeyEnter) == 0 && gameStarted == 0) DrawTitleMenu();

    ReadAllKeys(keyState);
    if (keyState[kKeyDown] != 0) {
        menuChoice = 1;
    } else if (keyState[kKeyUp] != 0) {
        menuChoice = 0;
    }
    if (keyState[kKeyEnter] != 0) gameStarted = 1;

    return !(IsKeyDown(kKeyEnter) != 0 && menuChoice == 1);
}

bool MatchChosen() { return menuChoice == 0 && gameStarted == 1; }
