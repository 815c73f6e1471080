// The window's size as the X server has it. SDL 3.2 can miss the last
// resize of a window leaving full screen under some window managers
// (IceWM): it goes on with a surface of the full-screen size while the
// window is back at its own, and no later event tells it otherwise. Asked
// once after a round of events that may come with a resize, never per frame.
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#if VELMORA_WITH_X11
#include "kit/backends/sdl_x11_display.h"

#include <SDL_syswm.h>
#endif

namespace {

bool AskedSize(SDL_Window* window, int* width, int* height) {
#if VELMORA_WITH_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SdlDisplayLost() || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
#else
    (void)window;
    (void)width;
    (void)height;
    return false;
#endif
}

}  // namespace

void SdlX11CheckWindowSize(SdlWindowState& state) {
    state.sizeUnsure = false;
    int width = 0, height = 0;
    if (!AskedSize(state.window, &width, &height)) {
        state.knownWidth = state.knownHeight = 0;
        return;
    }
    int sdlWidth = 0, sdlHeight = 0;
    SDL_GetWindowSize(state.window, &sdlWidth, &sdlHeight);
    if ((width != sdlWidth || height != sdlHeight) &&
        (width != state.knownWidth || height != state.knownHeight))
        LogLine(
            "the window is %dx%d, though SDL has it at %dx%d: the picture laid out in the "
            "window's size",
            width, height, sdlWidth, sdlHeight);
    state.knownWidth = width;
    state.knownHeight = height;
}
