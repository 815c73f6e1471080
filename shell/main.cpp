/*
 * Hands control to GameMain and returns its result as exit status.
 */
#include "shell/game_main.h"

int main() { return GameMain(); }
