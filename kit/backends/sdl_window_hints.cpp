// SDL tells X11 window managers nothing of a fixed-size window's buttons,
// so many offer a maximise button that does nothing. The Motif hints, which
// they all read, say what the window allows. KWin and GNOME Shell find the
// desktop entry, and so the icon and name, by the properties they each read
// for it; the class alone would name no entry. A launcher's startup id,
// which neither SDL passes on, lets the window manager end the launch
// feedback and give the window the focus the launch's time allows. Nothing
// to do under Wayland or in a build without Xlib: there SDL's own protocol
// says it all.
#include "kit/backends/sdl_window_look.h"
#include "kit/log.h"

#include <cstdlib>
#include <cstring>

#if VELMORA_WITH_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace {

// The Motif window-manager hint bits.
constexpr long kHintsFunctions = 1L << 0;
constexpr long kHintsDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kFunctionMinimise = 1L << 3;
constexpr long kFunctionClose = 1L << 5;
constexpr long kDecorBorder = 1L << 1;
constexpr long kDecorTitle = 1L << 3;
constexpr long kDecorMenu = 1L << 4;
constexpr long kDecorMinimise = 1L << 5;

#if VELMORA_WITH_X11
void SetText(Display* display, Window window, const char* name, const char* value) {
    const Atom text = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, name, False);
    if (property == None || text == None) return;
    XChangeProperty(display, window, property, text, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value),
                    static_cast<int>(std::strlen(value)));
}

void SetEntryName(Display* display, Window window) {
    for (const char* name : {"_KDE_NET_WM_DESKTOP_FILE", "_GTK_APPLICATION_ID"})
        SetText(display, window, name, kSdlAppId);
}

// Taken once: a program this one starts must not claim the same launch.
void SetStartupId(Display* display, Window window) {
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    if (!id || !*id) return;
    SetText(display, window, "_NET_STARTUP_ID", id);
    ::unsetenv("DESKTOP_STARTUP_ID");
}
#endif

}  // namespace

void SdlSetDecorationHints(SDL_Window* window) {
#if VELMORA_WITH_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    if (hintsAtom == None) {
        LogLine("the window's decoration hints cannot be set: no _MOTIF_WM_HINTS atom");
        return;
    }
    // flags, functions, decorations, input mode, status; no resizing and no
    // maximising among either.
    long hints[5] = {kHintsFunctions | kHintsDecorations,
                     kFunctionMove | kFunctionMinimise | kFunctionClose,
                     kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimise, 0, 0};
    XChangeProperty(display, info.info.x11.window, hintsAtom, hintsAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    SetEntryName(display, info.info.x11.window);
    SetStartupId(display, info.info.x11.window);
    XFlush(display);
#else
    (void)window;
#endif
}
