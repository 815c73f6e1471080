// The window's size as the X server has it. SDL 3.2 can miss the last
// resize of a window leaving full screen under some window managers
// (IceWM): it goes on with a surface of the full-screen size while the
// window is back at its own, and no later event tells it otherwise. Asked
// once after events that may come with a resize, never per frame.
#include "kit/backends/sdl_backend_state.h"

#if VELMORA_WITH_X11
#include "kit/backends/sdl_x11_display.h"

#include <SDL_syswm.h>
#endif

bool SdlX11WindowSize(SDL_Window* window, int* width, int* height) {
#if VELMORA_WITH_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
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
