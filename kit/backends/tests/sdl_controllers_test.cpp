// Controllers on the SDL backend, through SDL's virtual joystick, in a real
// window (kit/backends/tests/sdl_controllers_test.sh gives it an Xvfb display).
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "platform/key_codes.h"
#include "testing/held_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SdlControllers : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's window may never get the focus, and SDL drops a
        // controller's presses while no window of the program has it.
        ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        ASSERT_TRUE(BackendOpenWindow(64, 48)) << "needs DISPLAY";
        // Controllers start once the first picture is sent.
        BackendFirstPictureSent();
        BackendPollEvents();
    }
    void TearDown() override { BackendClose(); }

    // A virtual controller with every standard button and axis, picked up
    // by the kit; its device index.
    int Attach() {
        const int index =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        BackendPollEvents();
        return index;
    }
    static SDL_Joystick* Stick(int index) {
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    }
    static std::string Held() {
        unsigned char keys[256];
        BackendPollEvents();
        BackendReadKeys(keys);
        return HeldCodes(keys);
    }
};

TEST_F(SdlControllers, ButtonsGiveExactlyTheirKeys) {
    struct Case {
        SDL_GameControllerButton button;
        std::string keys;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, Codes({kKeyEnter, kKeySpace})},
        {SDL_CONTROLLER_BUTTON_START, Codes({kKeyEnter})},
        {SDL_CONTROLLER_BUTTON_BACK, Codes({kKeyEscape})},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Codes({kKeyUp})},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Codes({kKeyDown})},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Codes({kKeyLeft})},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Codes({kKeyRight})},
        {SDL_CONTROLLER_BUTTON_B, ""},
        {SDL_CONTROLLER_BUTTON_X, ""},
        {SDL_CONTROLLER_BUTTON_Y, ""},
        {SDL_CONTROLLER_BUTTON_GUIDE, ""},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ""},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, ""},
    };
    SDL_Joystick* stick = Stick(Attach());
    ASSERT_NE(stick, nullptr);
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualButton(stick, c.button, SDL_PRESSED);
        EXPECT_EQ(Held(), c.keys) << SDL_GameControllerGetStringForButton(c.button);
        SDL_JoystickSetVirtualButton(stick, c.button, SDL_RELEASED);
        EXPECT_EQ(Held(), "") << "released " << SDL_GameControllerGetStringForButton(c.button);
    }
}

TEST_F(SdlControllers, StickMovesOnlyPastItsDeadZone) {
    SDL_Joystick* stick = Stick(Attach());
    ASSERT_NE(stick, nullptr);
    // A worn stick resting off centre.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 6000);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -7000);
    EXPECT_EQ(Held(), "");
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    EXPECT_EQ(Held(), Codes({kKeyUp}));
    // The right stick and the triggers are not the marker's.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_EQ(Held(), "");
}

TEST_F(SdlControllers, TwoControllersAtOnceHoldTheirKeysTogether) {
    SDL_Joystick* first = Stick(Attach());
    SDL_Joystick* second = Stick(Attach());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_BACK, SDL_PRESSED);
    EXPECT_EQ(Held(), Codes({kKeyEscape, kKeyLeft}));
    // The same key from both: let go on one, still held by the other.
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_RELEASED);
    EXPECT_EQ(Held(), Codes({kKeyEscape, kKeyLeft}));
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_BACK, SDL_RELEASED);
    EXPECT_EQ(Held(), "");
}

TEST_F(SdlControllers, RemovedWhileHeldLetsGoAndIsLogged) {
    const int firstIndex = Attach();
    SDL_Joystick* first = Stick(firstIndex);
    SDL_Joystick* second = Stick(Attach());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_PRESSED);
    EXPECT_EQ(Held(), Codes({kKeyEnter, kKeySpace, kKeyDown}));
    testing::internal::CaptureStderr();
    ASSERT_EQ(SDL_JoystickDetachVirtual(firstIndex), 0) << SDL_GetError();
    EXPECT_EQ(Held(), Codes({kKeyDown}));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("controller removed: "), std::string::npos) << log;
}

TEST_F(SdlControllers, PluggedInIsPickedUpAndLoggedByName) {
    testing::internal::CaptureStderr();
    SDL_Joystick* stick = Stick(Attach());
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(stick, nullptr);
    const char* name = SDL_GameControllerNameForIndex(0);
    ASSERT_NE(name, nullptr);
    EXPECT_NE(log.find(std::string("controller connected: ") + name), std::string::npos) << log;
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    EXPECT_EQ(Held(), Codes({kKeyEnter}));
}

// SDL's virtual controllers have no device to sleep on: the endless wait
// looks at them a few times a second instead of spinning or never waking.
TEST_F(SdlControllers, EndlessWaitLooksAtAControllerWithNothingToWaitOn) {
    using Clock = std::chrono::steady_clock;
    SDL_Joystick* stick = Stick(Attach());
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(Held(), "");
    int waits = 0;
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(1)) {
        BackendWaitEvents(kBackendWaitForever);
        BackendPollEvents();
        ++waits;
    }
    EXPECT_LE(waits, 8) << "a spin, not a sleep";
    std::thread press([stick] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
    });
    const Clock::time_point pressedBy = Clock::now();
    std::string held;
    while (held.empty() && Clock::now() - pressedBy < std::chrono::seconds(2)) {
        BackendWaitEvents(kBackendWaitForever);
        held = Held();
    }
    press.join();
    EXPECT_EQ(held, Codes({kKeyRight}));
    EXPECT_LT(Clock::now() - pressedBy, std::chrono::milliseconds(600));
}

// A controller's device stands in as a pipe: the endless wait sleeps on it
// beside the X connection and wakes as soon as it has something to read;
// once its far end is gone it is not slept on again, and does not spin.
TEST_F(SdlControllers, EndlessWaitWakesForAControllersDevice) {
    using Clock = std::chrono::steady_clock;
    const std::string fifo =
        std::string(::testing::TempDir()) + "velmora-pad-" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    constexpr SDL_JoystickID kId = 4242;
    SdlWatchController(kId, fifo.c_str());
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    // Nothing to read: it sleeps through, with no timer, until there is.
    Clock::time_point written;
    std::thread event([writer, &written] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const char report[24] = {};
        written = Clock::now();
        EXPECT_EQ(::write(writer, report, sizeof report), static_cast<ssize_t>(sizeof report));
    });
    BackendPollEvents();
    const Clock::time_point start = Clock::now();
    BackendWaitEvents(kBackendWaitForever);
    const Clock::time_point woken = Clock::now();
    event.join();
    EXPECT_GE(woken - start, std::chrono::milliseconds(390));
    EXPECT_GE(woken, written);
    EXPECT_LT(woken - written, std::chrono::milliseconds(100));
    ::close(writer);
    // Gone: looked at a few times a second, as one with nothing to sleep on.
    int waits = 0;
    const Clock::time_point after = Clock::now();
    while (Clock::now() - after < std::chrono::seconds(1)) {
        BackendWaitEvents(kBackendWaitForever);
        ++waits;
    }
    EXPECT_LE(waits, 8) << "a spin, not a sleep";
    SdlUnwatchController(kId);
    ::unlink(fifo.c_str());
}

// A joystick SDL has no mapping for is not read, and the log says why.
TEST_F(SdlControllers, AJoystickWithNoMappingIsNamedAndNotRead) {
    testing::internal::CaptureStderr();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_EQ(Held(), "");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("controller not read: SDL has no mapping for Virtual Joystick"),
              std::string::npos)
        << log;
    SDL_Joystick* plain = SDL_JoystickOpen(index);
    ASSERT_NE(plain, nullptr);
    for (int button = 0; button < 4; ++button)
        SDL_JoystickSetVirtualButton(plain, button, SDL_PRESSED);
    EXPECT_EQ(Held(), "");
    SDL_JoystickClose(plain);
}

}  // namespace
