// What the X11 desktop says that SDL does not pass on: the resource
// database (Xft.dpi) and the RandR 1.5 monitors, which SDL 2 merges into
// one display when they share an output.
#include "kit/backends/cursor_resources.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#if VELMORA_WITH_X11
#include "kit/backends/sdl_x11_display.h"
#endif
#if VELMORA_WITH_XRANDR
#include <X11/extensions/Xrandr.h>
#endif
#if VELMORA_WITH_X11
#include <X11/Xresource.h>
#endif

#include <cstring>

// Each function here gets the window's Xlib connection from SdlX11DisplayOf and asks that
// connection directly. Without one, or in a build without Xlib, the queries return an empty string
// or false, so the caller can turn to another source, and SdlX11KeepResourcesSmall does nothing.
// The results are copies, so a caller frees nothing.
std::string SdlX11Resources(SDL_Window* window) {
#if VELMORA_WITH_X11
    if (Display* display = SdlX11DisplayOf(window)) {
        const char* text = XResourceManagerString(display);
        if (text) return text;
    }
#else
    (void)window;
#endif
    return std::string();
}

bool SdlX11PrimaryMonitor(SDL_Window* window, SDL_Rect* monitor) {
#if VELMORA_WITH_X11 && VELMORA_WITH_XRANDR
    Display* display = SdlX11DisplayOf(window);
    int event = 0, error = 0, major = 0, minor = 0;
    // XRRGetMonitors needs RandR 1.5 on the server. The version is compared as major * 100 +
    // minor, so 1.4 gives 104 and is refused, while 1.5 gives 105 and passes.
    if (!display || !XRRQueryExtension(display, &event, &error) ||
        !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105)
        return false;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (!monitors) return false;
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i)
        if (monitors[i].primary) chosen = i;
    // With no monitor marked primary the first one listed serves. An empty list leaves chosen at
    // -1, so *monitor stays untouched and the result is false.
    if (chosen < 0 && count > 0) chosen = 0;
    if (chosen >= 0)
        *monitor = SDL_Rect{monitors[chosen].x, monitors[chosen].y, monitors[chosen].width,
                            monitors[chosen].height};
    XRRFreeMonitors(monitors);
    return chosen >= 0;
#else
    (void)window;
    (void)monitor;
    return false;
#endif
}

bool SdlX11Screen(SDL_Window* window, SDL_Rect* screen) {
#if VELMORA_WITH_X11
    Display* display = SdlX11DisplayOf(window);
    if (!display) return false;
    *screen = SDL_Rect{0, 0, DisplayWidth(display, DefaultScreen(display)),
                       DisplayHeight(display, DefaultScreen(display))};
    return true;
#else
    (void)window;
    (void)screen;
    return false;
#endif
}

void SdlX11KeepResourcesSmall(SDL_Window* window) {
#if VELMORA_WITH_X11
    Display* display = SdlX11DisplayOf(window);
    const char* text = display ? XResourceManagerString(display) : nullptr;
    const size_t size = text ? std::strlen(text) : 0;
    // No connection or no resource string counts as size 0 and also ends here.
    if (size <= kLargestUsualResources) return;
    const std::string kept = CursorResources(text);
    // Kept to the end of the process: the connection reads it until closed.
    static XrmDatabase database = XrmGetStringDatabase(kept.c_str());
    // This replaces the database that Xlib's lookups on this connection use, not the string behind
    // XResourceManagerString, so SdlX11Resources still returns the full text.
    if (database) XrmSetDatabase(display, database);
    LogLine(
        "the X resource database is %zu KiB; only its %zu bytes of Xcursor and Xft lines are read",
        size / 1024, kept.size());
#else
    (void)window;
#endif
}
