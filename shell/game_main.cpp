#include "shell/game_main.h"

#include "assets/assets.h"
#include "match/board.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "title/title_menu.h"

namespace {

// The four calls that may end the run, in their order.
bool FrameMayGoOn() {
    return PresentFrame() == 0 && PumpMessages() == 0 && ClearTarget(0) == 0 &&
           IsKeyDown(kKeyEscape) == 0;
}

void SetUpWindow() {
    ChangeWindowMode(1);
    PlatformInit();
    SelectDrawTarget(kBackBuffer);
    SetWindowTitle("Velmora");
}

}  // namespace

int GameMain() {
    SetUpWindow();
    LoadAssets();
    PlaySoundHandle(musicSound, kPlayInBackground, 1);

    while (FrameMayGoOn()) {
        if (MatchChosen()) {
            RunBoardScreen();
        } else {
            // Twice a frame on purpose: the second run draws over the first
            // and reads the keys again, so in the frame in which Up or Down
            // acts the cursor stands on both rows, and only the first run
            // may end the program.
            if (!RunTitleMenu()) break;
            RunTitleMenu();
        }
    }

    PlatformEnd();
    return 0;
}
