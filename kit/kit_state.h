// What the kit holds between calls.
#ifndef VELMORA_KIT_KIT_STATE_H
#define VELMORA_KIT_KIT_STATE_H

#include "kit/surface.h"

#include <cstdint>
#include <vector>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct KitState {
    bool windowed = false;      // as asked by ChangeWindowMode
    bool started = false;       // PlatformInit succeeded, PlatformEnd not yet run
    bool closed = false;        // the window was closed; never reopens
    Surface backBuffer;
    Surface* target = nullptr;  // where drawing goes
    std::vector<uint32_t> shown;  // the frame now on screen
};

KitState& Kit();

// The surface drawing goes to, or nullptr when the kit is not started.
Surface* KitDrawTarget();

// Returns once the window is active; false when it was closed meanwhile.
// Shows the last frame again now and then while it waits.
bool KitAwaitActive();

#endif
