// Window events: closing, focus, minimising, exposure, a lost display;
// controllers come and go among them.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#include <algorithm>
#include <csignal>

namespace {

const char* QuitSignalName(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "a quit signal";
    }
}

}  // namespace

void SdlHandleEvent(const SDL_Event& event) {
    SdlWindowState& state = SdlWindow();
    if (event.type == SDL_QUIT) {
        state.quit = true;
        return;
    }
    if (SdlControllerEvent(event)) return;
    if (event.type == SDL_AUDIODEVICEREMOVED) {
        SdlAudioDeviceRemoved(event.adevice.which, event.adevice.iscapture != 0);
        return;
    }
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: state.quit = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: state.focused = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: state.focused = false; break;
        case SDL_WINDOWEVENT_MINIMIZED: state.minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            state.minimised = false;
            state.mustResend = true;
            state.sizeUnsure = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            state.hidden = false;
            state.mustResend = true;
            state.sizeUnsure = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN: state.hidden = true; break;
        // The one event that comes when SDL misses a window's return from
        // full screen to its own size.
        case SDL_WINDOWEVENT_EXPOSED:
            state.exposed = true;
            state.mustResend = true;
            state.sizeUnsure = true;
            break;
        // Reported as an exposure too, so that a held game shows its frame
        // in the new size at once.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            state.exposed = true;
            state.mustResend = true;
            state.sizeUnsure = true;
            break;
        default: break;
    }
}

BackendEvents BackendPollEvents() {
    SdlWindowState& state = SdlWindow();
    SDL_Event event;
    SdlControllersUpdate();
    while (state.window && SDL_PollEvent(&event)) SdlHandleEvent(event);
    // One question to the X server for a round of such events, none else.
    if (state.window && state.sizeUnsure && !state.inPixels) SdlX11CheckWindowSize(state);
    // Looked at after every round of events: which one says the output's
    // density changed differs between SDLs.
    if (state.window && state.inPixels && SdlFollowWaylandWindowSize(state.window)) {
        state.exposed = true;
        state.mustResend = true;
    }
    // A quit signal and a lost X server end the game as a closed window does.
    if (const int signal = SdlQuitSignal(); signal != 0 && !state.signalNoted) {
        LogLine("%s; ending as if the window were closed", QuitSignalName(signal));
        state.signalNoted = true;
        state.quit = true;
    }
    if (SdlDisplayLost() && !state.lostNoted) {
        LogLine("the display was lost; ending as if the window were closed");
        state.lostNoted = true;
        state.quit = true;
    }
    BackendEvents events{};
    events.quit = state.quit || !state.window;
    events.active = state.focused && !state.minimised && !state.hidden;
    events.exposed = state.exposed;
    state.exposed = false;
    return events;
}

void BackendWaitEvents(int timeoutMs) {
    SDL_Window* window = SdlWindow().window;
    if (!window || SdlQuitSignal()) return;
    int timeout = timeoutMs == kBackendWaitForever ? -1 : std::max(timeoutMs, 0);
    if (SdlX11AwaitInput(window, timeout)) return;
    SdlStartQuitSignalWaker();
    SDL_Event event;
    // Off X11 no controller's device joins the sleep: they are looked at a
    // few times a second instead.
    int controllersMs = -1;
    SdlControllerWaitSet(nullptr, 0, &controllersMs);
    if (controllersMs >= 0 && (timeout < 0 || controllersMs < timeout)) timeout = controllersMs;
    if (SDL_WaitEventTimeout(&event, timeout)) SdlHandleEvent(event);
}
