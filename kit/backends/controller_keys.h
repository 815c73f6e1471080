// A game controller read as keys, the same on every system: the backends
// fill a PadState from SDL's game controller or from XInput and get the
// keys it holds. The stick needs its own memory per controller, so that a
// stick resting near the edge of the dead zone does not flicker.
#ifndef VELMORA_KIT_BACKENDS_CONTROLLER_KEYS_H
#define VELMORA_KIT_BACKENDS_CONTROLLER_KEYS_H

#include <cstdint>

enum PadButton : uint32_t {
    kPadSouth = 1u << 0,  // A on an Xbox pad, cross on a PlayStation one
    kPadStart = 1u << 1,
    kPadBack = 1u << 2,  // Back, Select, Share, View
    kPadUp = 1u << 3,
    kPadDown = 1u << 4,
    kPadLeft = 1u << 5,
    kPadRight = 1u << 6,
};

struct PadState {
    uint32_t buttons = 0;  // PadButton bits
    // The left stick, -32768 to 32767, positive to the right and down.
    int stickX = 0;
    int stickY = 0;
};

// Which way the stick counts as pushed, kept from one reading to the next.
struct StickLatch {
    bool left = false, right = false, up = false, down = false;
};

// The stick counts as pushed one way once past kStickPress, and stays so
// until it is back under kStickRelease.
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 8000;

// Sets (never clears) the keys the pad holds, in the game's key codes.
void PadKeys(const PadState& pad, StickLatch* latch, unsigned char keys[256]);

// An XInput gamepad's wButtons and left thumb (up positive) as a PadState.
PadState PadFromXInput(uint16_t buttons, int16_t thumbX, int16_t thumbY);

#endif
