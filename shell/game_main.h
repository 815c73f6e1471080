// The game from start-up to shutdown; the platform's entry point calls it.
#ifndef VELMORA_SHELL_GAME_MAIN_H
#define VELMORA_SHELL_GAME_MAIN_H

int GameMain();

#endif
