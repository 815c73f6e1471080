// XInput's controllers behind the seam, with a fake state source: what they
// hold reads as keys, the game's thread is woken for changes only, and a
// controller removed while held lets go.
#include "kit/backends/win32_backend_state.h"
#include "platform/key_codes.h"
#include "testing/held_keys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

std::mutex fakeLock;
XINPUT_STATE fakeStates[XUSER_MAX_COUNT];
bool fakeConnected[XUSER_MAX_COUNT];
std::atomic<int> emptyReads[XUSER_MAX_COUNT];

DWORD WINAPI FakeGetState(DWORD slot, XINPUT_STATE* state) {
    std::lock_guard<std::mutex> held(fakeLock);
    if (slot >= XUSER_MAX_COUNT || !fakeConnected[slot]) {
        if (slot < XUSER_MAX_COUNT) ++emptyReads[slot];
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    *state = fakeStates[slot];
    ++state->dwPacketNumber;
    return ERROR_SUCCESS;
}

void Set(DWORD slot, bool connected, WORD buttons, SHORT thumbX = 0, SHORT thumbY = 0) {
    std::lock_guard<std::mutex> held(fakeLock);
    fakeConnected[slot] = connected;
    fakeStates[slot].Gamepad.wButtons = buttons;
    fakeStates[slot].Gamepad.sThumbLX = thumbX;
    fakeStates[slot].Gamepad.sThumbLY = thumbY;
}

std::string Held() {
    unsigned char keys[256] = {};
    Win32XInputKeys(keys);
    return HeldCodes(keys);
}

bool Woken(DWORD withinMs) {
    return WaitForSingleObject(Win32XInputWake(), withinMs) == WAIT_OBJECT_0;
}

class Win32XInput : public ::testing::Test {
protected:
    void SetUp() override {
        for (DWORD slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
            Set(slot, false, 0);
            emptyReads[slot] = 0;
        }
        Win32XInputUseSource(FakeGetState);
        Win32XInputStart();
        ASSERT_NE(Win32XInputWake(), nullptr);
    }
    void TearDown() override { Win32XInputStop(); }
};

TEST_F(Win32XInput, ControllersComeHoldKeysAndGo) {
    testing::internal::CaptureStderr();
    // An empty slot is looked at once a second, so a new controller may
    // take that long to be seen.
    Set(0, true, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(Woken(2500));
    EXPECT_EQ(Held(), Codes({kKeyEnter, kKeySpace}));
    Set(2, true, XINPUT_GAMEPAD_DPAD_LEFT);
    ASSERT_TRUE(Woken(2500));
    EXPECT_EQ(Held(), Codes({kKeyEnter, kKeySpace, kKeyLeft}));
    // Removed while A is held: it lets go, at once.
    Set(0, false, XINPUT_GAMEPAD_A);
    ASSERT_TRUE(Woken(200));
    EXPECT_EQ(Held(), Codes({kKeyLeft}));
    Set(2, true, XINPUT_GAMEPAD_BACK, 0, 30000);
    ASSERT_TRUE(Woken(200));
    EXPECT_EQ(Held(), Codes({kKeyEscape, kKeyUp}));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("controller connected: XInput controller 1"), std::string::npos) << log;
    EXPECT_NE(log.find("controller connected: XInput controller 3"), std::string::npos) << log;
    EXPECT_NE(log.find("controller removed: XInput controller 1"), std::string::npos) << log;
}

TEST_F(Win32XInput, AnUntouchedOrRestingControllerWakesNobody) {
    Set(1, true, 0);
    ASSERT_TRUE(Woken(2500));
    EXPECT_EQ(Held(), "");
    // A trembling stick inside the dead zone, and buttons that are no key.
    for (SHORT wobble : {3000, -2500, 6000, 0}) {
        Set(1, true, XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_LEFT_SHOULDER, wobble, wobble);
        EXPECT_FALSE(Woken(60)) << wobble;
    }
    // Only a slot with no controller costs XInput's slow answer, and only
    // once a second.
    const int before = emptyReads[3];
    Sleep(1100);
    EXPECT_LE(emptyReads[3] - before, 2);
    EXPECT_LE(emptyReads[1], 1);
}

}  // namespace
