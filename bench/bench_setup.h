// What the benchmarks share: the kit started headless in a fresh working
// directory with the game's assets, and the boards they are run on.
#ifndef VELMORA_BENCH_BENCH_SETUP_H
#define VELMORA_BENCH_BENCH_SETUP_H

#include <cstdint>

// Starts the kit and loads the game's assets on first use. false when the
// kit could not start.
bool BenchKitReady();
// Ends the kit and removes its directory; before static objects go, as the
// kit's handle table is one.
void BenchKitEnd();

// Makes the headless backend's script long enough again; its tick advances
// at every present, and past the script the window counts as closed.
void BenchRefillTicks();
bool BenchTicksRunningOut();

enum class BenchBoard { Empty, Mixed, Full };
// Puts a board into the game's globals, with the marker and the turn that
// go with it. Mixed holds no line of four; Full has 42 discs and a line.
void SetBenchBoard(BenchBoard which);
// The title menu as the game starts: the start item chosen, Enter not seen.
void SetBenchTitle();

#endif
