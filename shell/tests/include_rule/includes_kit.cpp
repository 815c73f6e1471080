// Compiled as the game is: the kit's own headers are not to be found.
#include "kit/log.h"

void IncludeRuleBroken() { LogLine("unreachable"); }
