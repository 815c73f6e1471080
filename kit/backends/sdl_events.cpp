// Window events: closing, focus, minimising, exposure.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"

void SdlHandleEvent(const SDL_Event& event) {
    SdlWindowState& state = SdlWindow();
    if (event.type == SDL_QUIT) {
        state.quit = true;
        return;
    }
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
            break;
        case SDL_WINDOWEVENT_SHOWN:
            state.hidden = false;
            state.mustResend = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN: state.hidden = true; break;
        case SDL_WINDOWEVENT_EXPOSED:
            state.exposed = true;
            state.mustResend = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: state.mustResend = true; break;
        default: break;
    }
}

BackendEvents BackendPollEvents() {
    SdlWindowState& state = SdlWindow();
    SDL_Event event;
    while (state.window && SDL_PollEvent(&event)) SdlHandleEvent(event);
    BackendEvents events{};
    events.quit = state.quit || !state.window;
    events.active = state.focused && !state.minimised && !state.hidden;
    events.exposed = state.exposed;
    state.exposed = false;
    return events;
}

void BackendWaitEvents(int timeoutMs) {
    if (!SdlWindow().window) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs > 0 ? timeoutMs : 0)) SdlHandleEvent(event);
}
