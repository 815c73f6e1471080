#include "shell/game_main.h"

#include "assets/assets.h"
#include "match/board.h"
#include "platform/platform.h"
#include "title/title_menu.h"

namespace {

constexpr int kEscape = 1;

// The four calls that may end the run, in their order.
bool FrameMayGoOn() {
    return PresentFrame() == 0 && PumpMessages() == 0 && ClearTarget(0) == 0 &&
           IsKeyDown(kEscape) == 0;
}

}  // namespace

void SetUpWindow() {
    ChangeWindowMode(1);
    PlatformInit();
    SelectDrawTarget(-2);
    SetWindowTitle("Velmora");
}

int GameMain() {
    SetUpWindow();
    LoadAssets();
    PlaySoundHandle(musicSound, 1, 1);

    while (FrameMayGoOn()) {
        if (menuChoice == 0 && gameStarted == 1) {
            RunBoardScreen();
        } else {
            if (!RunTitleMenu()) break;
            RunTitleMenu();
        }
    }

    PlatformEnd();
    return 0;
}
