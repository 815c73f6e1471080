// The connection to the X server: its loss, and the wait on it. Xlib calls
// its I/O error handler from inside whichever call noticed the loss and,
// unless told otherwise, ends the process there; and SDL, opening or
// closing a window, waits for the server's answer in loops that never end
// once the server is gone. So only while the window runs, when SDL only
// pumps, draws and asks, is a loss left for the next poll of the window to
// see; while it opens or closes, the kit ends at once from inside the call.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/backends/sdl_x11_display.h"
#include "kit/log.h"

#include <poll.h>

#include <atomic>
#include <iterator>

#if VELMORA_WITH_X11
#include <SDL_syswm.h>
#endif

namespace {

std::atomic<bool> displayLost{false};

#if VELMORA_WITH_X11
enum class Phase { kOpening, kRunning, kClosing };
Phase phase = Phase::kOpening;
Display* watched = nullptr;

[[noreturn]] void EndInsideXlib() {
    LogLine("the display was lost while the window was %s; ending",
            phase == Phase::kClosing   ? "closing"
            : phase == Phase::kOpening ? "opening"
                                       : "open");
    KitEndWithoutBackend();
}

#if VELMORA_HAVE_X_IO_ERROR_EXIT
// OnIoError has let this one go on: Xlib gives up on the connection quietly.
void OnConnectionLost(Display*, void*) {}

int OnIoError(Display* display) {
    if (phase != Phase::kRunning || display != watched) EndInsideXlib();
    displayLost = true;
    return 0;
}
#else
// An older Xlib ends the process once this returns.
int OnIoError(Display*) { EndInsideXlib(); }
#endif
#endif

}  // namespace

#if VELMORA_WITH_X11
Display* SdlX11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}
#endif

void SdlX11CatchLostConnection() {
    displayLost = false;
#if VELMORA_WITH_X11
    phase = Phase::kOpening;
    watched = nullptr;
    // For every connection, SDL's first among them.
    XSetIOErrorHandler(OnIoError);
#endif
}

void SdlX11WatchConnection(SDL_Window* window) {
#if VELMORA_WITH_X11
    Display* display = SdlX11DisplayOf(window);
    if (!display) return;
    watched = display;
#if VELMORA_HAVE_X_IO_ERROR_EXIT
    XSetIOErrorExitHandler(display, OnConnectionLost, nullptr);
#endif
    phase = Phase::kRunning;
#else
    (void)window;
#endif
}

void SdlX11StopWatching() {
#if VELMORA_WITH_X11
    phase = Phase::kClosing;
#endif
}

bool SdlDisplayLost() { return displayLost; }

bool SdlX11AwaitInput(SDL_Window* window, int timeoutMs) {
#if VELMORA_WITH_X11
    Display* display = SdlX11DisplayOf(window);
    if (!display) return false;
    // SDL's own wait spins once the server is gone: the socket reads as
    // ready while Xlib, given up on it, has no event to hand over. Here the
    // caller's next poll of the window sees the loss instead.
    if (displayLost) return true;
    XFlush(display);
    if (displayLost || XEventsQueued(display, QueuedAlready) > 0) return true;
    // What ends the wait besides the timeout, a line each. The quit
    // signals' pipe stays readable once written, so a signal that came
    // just before this poll ends it as surely as one during it.
    pollfd wakers[2 + kSdlControllerWaitMax] = {
        {ConnectionNumber(display), POLLIN, 0},
        {SdlQuitSignalFd(), POLLIN, 0},
    };
    // Controllers' devices, and how soon those SDL cannot wait on are due.
    int controllersMs = -1;
    const int controllers = SdlControllerWaitSet(wakers + 2, kSdlControllerWaitMax, &controllersMs);
    if (controllersMs >= 0 && (timeoutMs < 0 || controllersMs < timeoutMs))
        timeoutMs = controllersMs;
    if (poll(wakers, 2 + controllers, timeoutMs) > 0)
        SdlControllerWaitDone(wakers + 2, controllers);
    return true;
#else
    (void)window;
    (void)timeoutMs;
    return false;
#endif
}
