// The window's state, which the window, its events, keys and the present
// all read: defined alone, so that none of them calls another for it.
#include "kit/backends/win32_backend_state.h"

Win32WindowState& Win32Window() {
    static Win32WindowState state;
    return state;
}
