#include "kit/controller_keys.h"

#include "platform/key_codes.h"

namespace {

// One direction of one axis: value is positive towards that direction.
bool Pushed(int value, bool wasPushed) {
    return wasPushed ? value >= kStickRelease : value > kStickPress;
}

void Follow(int value, bool* negative, bool* positive) {
    *positive = Pushed(value, *positive);
    *negative = Pushed(-value, *negative);
}

}  // namespace

void PadKeys(const PadState& pad, StickLatch* latch, unsigned char keys[256]) {
    Follow(pad.stickX, &latch->left, &latch->right);
    Follow(pad.stickY, &latch->up, &latch->down);
    const uint32_t b = pad.buttons;
    if ((b & kPadUp) || latch->up) keys[kKeyUp] = 1;
    if ((b & kPadDown) || latch->down) keys[kKeyDown] = 1;
    if ((b & kPadLeft) || latch->left) keys[kKeyLeft] = 1;
    if ((b & kPadRight) || latch->right) keys[kKeyRight] = 1;
    // The title acts on Enter alone and the board on Space alone, so one
    // button serves as both.
    if (b & kPadSouth) keys[kKeySpace] = keys[kKeyEnter] = 1;
    if (b & kPadStart) keys[kKeyEnter] = 1;
    if (b & kPadBack) keys[kKeyEscape] = 1;
}
