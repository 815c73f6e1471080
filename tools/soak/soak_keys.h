// The keys of a soak run: a player who starts the match soon and then moves
// and drops for as long as the run lasts, never pressing Esc and never
// choosing the exit item.
#ifndef VELMORA_TOOLS_SOAK_SOAK_KEYS_H
#define VELMORA_TOOLS_SOAK_SOAK_KEYS_H

#include "kit/backends/headless.h"

#include <cstdint>
#include <vector>

// Ticks 0 to frames - 1, the same for the same seed on every machine. Now
// and then focus is lost for a moment, but never in the last 1000 ticks.
std::vector<HeadlessTick> SoakTicks(int frames, uint64_t seed);

#endif
