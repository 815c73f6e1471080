// The window's state, which the window, its events and the present all
// read: defined alone, so that none of them calls another for it.
#include "kit/backends/sdl_backend_state.h"

SdlWindowState& SdlWindow() {
    static SdlWindowState state;
    return state;
}
