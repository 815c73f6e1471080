// The kit's core, the top of its rooms: start and end (lifecycle.cpp), the
// window's events (window_poll.cpp) and the keys (keyboard.cpp), the log,
// the handle table, the text encodings, the single-copy lock, and the one
// state here. It calls down into frame/, sound/, files/ and draw/, and
// into the backend through kit/backend.h alone. The rooms below call back
// only its leaves: this state, the log, the handles, text_encoding.h, and
// (the hold, a play that waits) window_poll.h and keyboard.h.
//
// What the kit holds between calls.
#ifndef VELMORA_KIT_KIT_STATE_H
#define VELMORA_KIT_KIT_STATE_H

#include "kit/backend.h"
#include "kit/draw/surface.h"

#include <cstdint>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct KitState {
    bool windowed = false;  // as asked by ChangeWindowMode
    bool started = false;   // PlatformInit succeeded, PlatformEnd not yet run
    bool closed = false;    // the window was closed; never reopens
    bool ending = false;    // PlatformEnd is under way
    // Between presents it holds the frame on screen: what is drawn is kept
    // as a list (kit/frame/frame_record.h), and whoever reads it mid-frame asks
    // FrameForReading first.
    Surface backBuffer;
    Surface* target = nullptr;  // what drawing is for
    uint64_t polls = 0;         // how many times the window's events were read
    // Readings of the keyboard that differed from the reading before, and
    // readings of the window that found it exposed or not active: what the
    // hold (kit/frame/frame_hold.h) watches besides the frame.
    uint64_t keyChanges = 0;
    uint64_t windowEvents = 0;
};

// The one state (kit/kit_state.cpp).
KitState& Kit();

// The surface drawing is for, or nullptr when the kit is not started; its
// size is what operations clip to.
Surface* KitDrawTarget();

#endif
