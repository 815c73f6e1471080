// The headless backend: no window, keys scripted per tick, every presented
// frame handed to a callback. Its clock is the tick counter: a tick passes at
// every present and at every wait, while the window is inactive or while
// the kit holds the game.
#ifndef VELMORA_KIT_BACKENDS_HEADLESS_H
#define VELMORA_KIT_BACKENDS_HEADLESS_H

#include "kit/backends/controller_keys.h"
#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct HeadlessTick {
    std::array<unsigned char, 256> keys{};  // 1 = held during this tick
    // Controllers connected during this tick, read through the same mapping
    // as the real backends'; a controller missing here is not connected.
    std::vector<PadState> pads;
    bool close = false;     // the window is closed
    bool inactive = false;  // focus lost or minimised
    bool exposed = false;   // the window lost its picture; the next present goes whole
};

struct HeadlessConfig {
    // Tick 0 is start-up; tick n is the n-th pass of the game's loop. Past the
    // last tick the window is closed, so every run ends.
    std::vector<HeadlessTick> ticks;
    bool noDisplay = false;         // the window cannot be opened
    bool otherCopyRunning = false;  // the single-copy lock is taken
    // Called at every present: its number (1-based) and the pixels shown.
    std::function<void(int present, const uint32_t* pixels)> onPresent;
    // Called at every tick that passes with the game held: the frame of the
    // last present stays on screen through it.
    std::function<void(int tick)> onHeld;
};

void HeadlessConfigure(HeadlessConfig config);
int HeadlessCurrentTick();
int HeadlessPresentCount();
// The presents after which the kit told the backend the first picture was
// sent (BackendFirstPictureSent), in order.
const std::vector<int>& HeadlessFirstPictureCalls();
// The rectangles the last present sent; empty when the frame was unchanged.
const std::vector<KitRect>& HeadlessLastSent();
// The ticks that passed with the game held, waiting for an event; no pass
// ran in them.
const std::vector<int>& HeadlessHeldTicks();

#endif
