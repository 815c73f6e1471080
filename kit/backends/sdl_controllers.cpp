// Game controllers through SDL's game controller layer, so its mapping
// database and SDL_GAMECONTROLLERCONFIG both count; any number at once,
// each read as the keyboard's keys (kit/backends/controller_keys.h).
#include "kit/backends/controller_keys.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#include <string>
#include <vector>

namespace {

struct Controller {
    SDL_GameController* pad = nullptr;
    SDL_JoystickID id = -1;
    StickLatch latch;
    std::string name;
};

std::vector<Controller> controllers;
bool started = false;

void Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Controller& known : controllers)
        if (known.id == id) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        LogLine("controller cannot be opened (%s)", SDL_GetError());
        return;
    }
    Controller controller;
    controller.pad = pad;
    controller.id = id;
    const char* name = SDL_GameControllerName(pad);
    controller.name = name ? name : "unnamed";
    SdlWatchController(id, SDL_GameControllerPath(pad));
    LogLine("controller connected: %s", controller.name.c_str());
    controllers.push_back(controller);
}

void Close(SDL_JoystickID id) {
    for (auto it = controllers.begin(); it != controllers.end(); ++it) {
        if (it->id != id) continue;
        LogLine("controller removed: %s", it->name.c_str());
        SdlUnwatchController(id);
        SDL_GameControllerClose(it->pad);
        controllers.erase(it);
        return;
    }
}

PadState StateOf(SDL_GameController* pad) {
    struct ButtonPair {
        SDL_GameControllerButton sdl;
        PadButton pad;
    };
    constexpr ButtonPair kButtons[] = {
        {SDL_CONTROLLER_BUTTON_A, kPadSouth},          {SDL_CONTROLLER_BUTTON_START, kPadStart},
        {SDL_CONTROLLER_BUTTON_BACK, kPadBack},        {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
    };
    PadState state;
    for (const ButtonPair& button : kButtons)
        if (SDL_GameControllerGetButton(pad, button.sdl)) state.buttons |= button.pad;
    state.stickX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    state.stickY = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    return state;
}

}  // namespace

void SdlControllersStart() {
    // The kit reads controllers itself at each poll of the window's events.
    // SDL's own updating would make every wait for an event a 1 ms spin
    // while a controller is connected.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // Through the kernel's event devices an untouched controller says
    // nothing, so the hold can sleep on them; SDL's HIDAPI drivers read
    // devices that report hundreds of times a second regardless.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        LogLine("no controllers: SDL's game controllers cannot start (%s)", SDL_GetError());
        return;
    }
    started = true;
    SdlStartControllerWake();
}

void SdlControllersUpdate() {
    if (started) SDL_GameControllerUpdate();
}

bool SdlControllerEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_JOYDEVICEADDED:
            // Said once, so that a player whose controller does nothing
            // learns why.
            if (!SDL_IsGameController(event.jdevice.which)) {
                const char* name = SDL_JoystickNameForIndex(event.jdevice.which);
                LogLine(
                    "controller not read: SDL has no mapping for %s "
                    "(SDL_GAMECONTROLLERCONFIG can give it one)",
                    name ? name : "an unnamed one");
            }
            return true;
        case SDL_CONTROLLERDEVICEADDED: Open(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: Close(event.cdevice.which); return true;
        default: return false;
    }
}

void SdlControllerKeys(unsigned char keys[256]) {
    for (Controller& controller : controllers)
        PadKeys(StateOf(controller.pad), &controller.latch, keys);
}

void SdlControllersStop() {
    while (!controllers.empty()) Close(controllers.back().id);
    SdlStopControllerWake();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}
