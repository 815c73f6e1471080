// Compiled as the game is: what the game may include builds.
#include "match/board.h"
#include "platform/platform.h"

int IncludeRuleAllowed() { return kBackBuffer; }
