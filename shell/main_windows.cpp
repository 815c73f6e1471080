// The game's entry point on Windows: a GUI program, whose arguments mean
// nothing to it.
#include "shell/game_main.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return GameMain(); }
