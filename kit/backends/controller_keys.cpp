#include "kit/backends/controller_keys.h"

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

PadState PadFromXInput(uint16_t buttons, int16_t thumbX, int16_t thumbY) {
    // XInput's wButtons bits, as its header names them.
    struct ButtonPair {
        uint16_t xinput;
        PadButton pad;
    };
    constexpr ButtonPair kButtons[] = {
        {0x1000, kPadSouth},  // XINPUT_GAMEPAD_A
        {0x0010, kPadStart},  // XINPUT_GAMEPAD_START
        {0x0020, kPadBack},   // XINPUT_GAMEPAD_BACK
        {0x0001, kPadUp},     // XINPUT_GAMEPAD_DPAD_UP
        {0x0002, kPadDown},   // XINPUT_GAMEPAD_DPAD_DOWN
        {0x0004, kPadLeft},   // XINPUT_GAMEPAD_DPAD_LEFT
        {0x0008, kPadRight},  // XINPUT_GAMEPAD_DPAD_RIGHT
    };
    PadState pad;
    for (const ButtonPair& button : kButtons)
        if (buttons & button.xinput) pad.buttons |= button.pad;
    pad.stickX = thumbX;
    // XInput's thumb is positive upwards; its full push down, negated,
    // would be one past the range.
    pad.stickY = thumbY == -32768 ? 32767 : -thumbY;
    return pad;
}
