// A controller's buttons and stick as the game's keys, the same for SDL's
// game controllers and for XInput.
#include "kit/backends/controller_keys.h"
#include "kit/backends/headless.h"
#include "platform/key_codes.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The held keys by name, in code order, so that a failure reads plainly.
std::string Held(const unsigned char keys[256]) {
    // Codes missing from this table are printed as decimal numbers, so an unexpected key still
    // shows up in a failure.
    struct Name {
        int code;
        const char* name;
    };
    const Name names[] = {{kKeyEscape, "Esc"}, {kKeyEnter, "Enter"}, {kKeySpace, "Space"},
                          {kKeyUp, "Up"},      {kKeyLeft, "Left"},   {kKeyRight, "Right"},
                          {kKeyDown, "Down"}};
    std::string held;
    // Expected strings in the tests must list keys by ascending code, not in the order they were
    // pressed.
    for (int code = 0; code < 256; ++code) {
        if (!keys[code]) continue;
        std::string name = std::to_string(code);
        for (const Name& n : names)
            if (n.code == code) name = n.name;
        // The separator goes before each name but the first, so no keys held gives an empty
        // string, which the "nothing" rows compare with.
        held += (held.empty() ? "" : " ") + name;
    }
    return held;
}

std::string KeysOf(const PadState& pad, StickLatch* latch) {
    // The array starts clear on each call, so whatever carries over from one reading to the next
    // can only come through the latch.
    unsigned char keys[256] = {};
    PadKeys(pad, latch, keys);
    return Held(keys);
}

// Each row is a single reading. The stick rows fix the signs, negative y being up, and show that a
// press needs more than kStickPress: exactly on it gives nothing, one more gives Right. South and
// start both give Enter, yet with every button down it appears once.
TEST(ControllerKeys, ButtonsAndStickGiveTheGamesKeys) {
    struct Case {
        const char* what;
        uint32_t buttons;
        int x, y;
        const char* keys;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing",                    0,                    0,      0,      ""},
        {"south is Enter and Space",   kPadSouth,            0,      0,      "Enter Space"},
        {"start is Enter",             kPadStart,            0,      0,      "Enter"},
        {"back is Esc",                kPadBack,             0,      0,      "Esc"},
        {"d-pad up",                   kPadUp,               0,      0,      "Up"},
        {"d-pad down",                 kPadDown,             0,      0,      "Down"},
        {"d-pad left",                 kPadLeft,             0,      0,      "Left"},
        {"d-pad right",                kPadRight,            0,      0,      "Right"},
        {"d-pad diagonal",             kPadUp | kPadRight,   0,      0,      "Up Right"},
        {"every button",               0x7F,                 0,      0,      "Esc Enter Space Up Left Right Down"},
        {"stick resting off centre",   0,                    3000,   -2500,  ""},
        {"stick at the press line",    0,                    kStickPress, kStickPress, ""},
        {"stick past it, right",       0,                    kStickPress + 1, 0, "Right"},
        {"stick full left",            0,                    -32768, 0,      "Left"},
        {"stick full up",              0,                    0,      -32768, "Up"},
        {"stick full down",            0,                    0,      32767,  "Down"},
        {"stick down-left",            0,                    -30000, 30000,  "Left Down"},
        {"stick and d-pad agree",      kPadLeft,             -30000, 0,      "Left"},
        {"stick and d-pad differ",     kPadUp,               30000,  0,      "Up Right"},
        {"south with the stick",       kPadSouth,            0,      20000,  "Enter Space Down"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A fresh latch for each row keeps a direction held in one row from leaking into the next,
        // so rows can be added or reordered freely.
        StickLatch latch;
        PadState pad;
        pad.buttons = c.buttons;
        pad.stickX = c.x;
        pad.stickY = c.y;
        EXPECT_EQ(KeysOf(pad, &latch), c.keys) << c.what;
    }
}

// The same reading can mean different keys depending on what came before: x = 12000 gives nothing
// at first, but Right once 20000 has passed the press line. These literal values tie the constants
// down: 12000 must not press, 17000 must, and 9000 must still hold, so changing either line may
// mean changing the steps.
TEST(ControllerKeys, StickHoldsBetweenTheTwoLines) {
    // One controller's stick over successive readings.
    struct Step {
        int x, y;
        const char* keys;
    };
    // clang-format off
    const Step steps[] = {
        {12000,  0,      ""},       // between the lines, never pushed: not yet
        {20000,  0,      "Right"},  // past the press line
        {12000,  0,      "Right"},  // falling back between the lines keeps it
        {kStickRelease, 0, "Right"},// on the release line still
        {kStickRelease - 1, 0, ""}, // under it lets go
        {12000,  0,      ""},       // and between the lines again is nothing
        {-20000, 0,      "Left"},   // straight across to the other side
        {20000,  0,      "Right"},  // and back in one reading: never both
        {20000,  -12000, "Right"},  // the other axis between its lines
        {20000,  -17000, "Up Right"},
        {0,      -9000,  "Up"},
        {0,      0,      ""},
    };
    // clang-format on
    StickLatch latch;
    // Several steps share the same x and y, so the failure message needs the position in the
    // sequence to tell them apart.
    int index = 0;
    for (const Step& step : steps) {
        PadState pad;
        pad.stickX = step.x;
        pad.stickY = step.y;
        EXPECT_EQ(KeysOf(pad, &latch), step.keys) << "reading " << index;
        ++index;
    }
}

// PadKeys must only add to the array. Left stands for a key a controller could also give, and 0x10
// for one outside the table in Held, which is why it prints as 16 in the expected text.
TEST(ControllerKeys, AddsToKeysAlreadyHeld) {
    unsigned char keys[256] = {};
    keys[kKeyLeft] = 1;
    keys[0x10] = 1;
    StickLatch latch;
    PadState pad;
    pad.buttons = kPadBack;
    PadKeys(pad, &latch, keys);
    EXPECT_EQ(Held(keys), "Esc 16 Left");
}

// XInput's thumb y grows upwards, the opposite of PadState's stickY, so PadFromXInput has to turn
// the sign round. The row at -32768 guards the edge: its negation, 32768, does not fit in int16_t,
// and a result that wrapped would read as Up instead of Down.
TEST(ControllerKeys, XInputGamepadsReadAsTheOthers) {
    struct Case {
        const char* what;
        uint16_t buttons;
        int16_t thumbX, thumbY;
        const char* keys;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing",                  0x0000, 0,      0,      ""},
        {"A",                        0x1000, 0,      0,      "Enter Space"},
        {"B, X and Y",               0xE000, 0,      0,      ""},
        {"start",                    0x0010, 0,      0,      "Enter"},
        {"back",                     0x0020, 0,      0,      "Esc"},
        {"d-pad",                    0x000F, 0,      0,      "Up Left Right Down"},
        {"shoulders and thumbs",     0x03C0, 0,      0,      ""},
        {"thumb up is Up",           0,      0,      32767,  "Up"},
        {"thumb fully down is Down", 0,      0,      -32768, "Down"},
        {"thumb right",              0,      20000,  0,      "Right"},
        {"thumb resting",            0,      -7000,  6000,   ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        StickLatch latch;
        EXPECT_EQ(KeysOf(PadFromXInput(c.buttons, c.thumbX, c.thumbY), &latch), c.keys) << c.what;
    }
}

// Through the kit: a key counts as held while the keyboard or any
// controller holds it.
TEST(ControllerKeys, IsKeyDownAndReadAllKeysSeeKeyboardAndControllersAlike) {
    ScopedWorkDir dir;
    HeadlessConfig config;
    // The first PresentFrame below brings in tick 1 and the second tick 2, so ticks 0 and 3 keep
    // their defaults.
    config.ticks.resize(4);
    PadState back, right;
    back.buttons = kPadBack;
    right.stickX = 30000;
    config.ticks[1].keys[kKeyLeft] = 1;
    config.ticks[1].pads = {back, right};
    config.ticks[2].keys[kKeyLeft] = 1;
    // The released controller stays in the list as an empty PadState, so the other one keeps its
    // position.
    config.ticks[2].pads = {PadState(), right};  // the first one let go
    HeadlessConfigure(config);
    ASSERT_EQ(PlatformInit(), 0);
    ASSERT_EQ(PresentFrame(), 0);
    unsigned char keys[256];
    // The array is not initialised, so a failed read has to stop the test before Held looks at it.
    ASSERT_EQ(ReadAllKeys(keys), 0);
    // One key from each source: Esc from the first controller, Left from the keyboard, Right from
    // the second controller's stick.
    EXPECT_EQ(Held(keys), "Esc Left Right");
    EXPECT_EQ(IsKeyDown(kKeyEscape), 1);
    EXPECT_EQ(IsKeyDown(kKeyRight), 1);
    ASSERT_EQ(PresentFrame(), 0);
    // Only the first controller held Esc, so its release must show at once, while the keys held by
    // the keyboard and the second controller remain.
    EXPECT_EQ(IsKeyDown(kKeyEscape), 0);
    ASSERT_EQ(ReadAllKeys(keys), 0);
    EXPECT_EQ(Held(keys), "Left Right");
    PlatformEnd();
}

}  // namespace
