// What the X11 desktop says that SDL does not pass on: the resource
// database (Xft.dpi), the RandR 1.5 monitors, which SDL 2 merges into one
// display when they share an output, and a lost connection, on which Xlib
// would otherwise end the process from inside whatever call noticed it.
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#include <atomic>
#include <cstdlib>

#include <poll.h>

#if VELMORA_WITH_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif
#if VELMORA_WITH_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

namespace {

std::atomic<bool> displayLost{false};

#if VELMORA_WITH_X11
Display* X11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

Display* watched = nullptr;

// Ends the process where Xlib would, as cleanly as that place allows: the
// log closed, the lock released by the kernel with the process.
[[noreturn]] void EndInsideXlib() {
    LogLine("the display was lost; ending");
    LogEnd();
    std::_Exit(0);
}

#if VELMORA_HAVE_X_IO_ERROR_EXIT
// Returning lets Xlib give up on the window's connection quietly; the game
// then ends through its normal shutdown, as after a closed window.
void OnConnectionLost(Display*, void*) { displayLost = true; }

// Xlib's own handler would exit() here. The window's connection returns to
// OnConnectionLost; SDL's others were given no exit handler, and Xlib would
// exit() after them.
int OnIoError(Display* display) {
    if (display != watched) EndInsideXlib();
    displayLost = true;
    return 0;
}
#else
// An older Xlib ends the process once this returns.
int OnIoError(Display*) { EndInsideXlib(); }
#endif
#endif

}  // namespace

std::string SdlX11Resources(SDL_Window* window) {
#if VELMORA_WITH_X11
    if (Display* display = X11DisplayOf(window)) {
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
    Display* display = X11DisplayOf(window);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XRRQueryExtension(display, &event, &error) ||
        !XRRQueryVersion(display, &major, &minor) || major * 100 + minor < 105)
        return false;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    if (!monitors) return false;
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i)
        if (monitors[i].primary) chosen = i;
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

void SdlX11WatchConnection(SDL_Window* window) {
    displayLost = false;
#if VELMORA_WITH_X11
    Display* display = X11DisplayOf(window);
    if (!display) return;
    watched = display;
#if VELMORA_HAVE_X_IO_ERROR_EXIT
    XSetIOErrorExitHandler(display, OnConnectionLost, nullptr);
#endif
    XSetIOErrorHandler(OnIoError);
#else
    (void)window;
#endif
}

bool SdlX11AwaitInput(SDL_Window* window) {
#if VELMORA_WITH_X11
    Display* display = X11DisplayOf(window);
    if (!display) return false;
    // SDL's own endless wait spins once the server is gone: the socket reads
    // as ready while Xlib, given up on it, has no event to hand over. Here
    // the caller's next poll of the window sees the loss instead.
    if (displayLost) return true;
    XFlush(display);
    if (displayLost || XEventsQueued(display, QueuedAlready) > 0) return true;
    pollfd fds[1 + kSdlControllerWaitMax];
    fds[0] = pollfd{ConnectionNumber(display), POLLIN, 0};
    int timeoutMs = -1;
    const int controllers = SdlControllerWaitSet(fds + 1, kSdlControllerWaitMax, &timeoutMs);
    // A signal breaks the sleep (EINTR); SDL's handler has queued the quit.
    const int ready = poll(fds, 1 + controllers, timeoutMs);
    if (ready > 0) SdlControllerWaitDone(fds + 1, controllers);
    return true;
#else
    (void)window;
    return false;
#endif
}

bool SdlDisplayLost() { return displayLost; }
