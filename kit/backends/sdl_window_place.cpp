// The window's size and place: a whole-number scale from the desktop's
// setting, lowered until the window fits, and centred on the part of the
// primary monitor on the screen (kit/backends/window_place.h); on Wayland the
// output's scale.
#include "kit/backends/sdl_backend_state.h"
#include "kit/backends/sdl_desktop_scale.h"
#include "kit/backends/window_place.h"
#include "kit/backends/window_scale.h"
#include "kit/log.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A caption and borders the window manager may add, at scale 1; what a
// window that is not yet mapped will get is not known.
constexpr int kFrameAllowanceWidth = 8;
constexpr int kFrameAllowanceHeight = 32;

PlaceRect Place(const SDL_Rect& r) { return PlaceRect{r.x, r.y, r.w, r.h}; }

// The desktop's word, or nothing where no real screen could have said it.
PlaceRect Believed(const SDL_Rect& r, const char* what) {
    const PlaceRect place = Place(r);
    if (PlaceRectBelievable(place)) return place;
    LogLine("the %s the desktop gives, %d,%d %dx%d, is refused", what, r.x, r.y, r.w, r.h);
    return PlaceRect{0, 0, 0, 0};
}

// The whole screen: the root window on X11, else SDL's first display.
SDL_Rect Screen(SDL_Window* window) {
    SDL_Rect screen{};
    if (SdlX11Screen(window, &screen)) return screen;
    if (SDL_GetDisplayBounds(0, &screen) != 0) screen = SDL_Rect{};
    return screen;
}

// Where the window goes: the primary monitor, as RandR 1.5 names it, else
// SDL's first display.
SDL_Rect PrimaryMonitor(SDL_Window* window) {
    SDL_Rect monitor{};
    if (SdlX11PrimaryMonitor(window, &monitor)) return monitor;
    if (SDL_GetDisplayBounds(0, &monitor) != 0) monitor = SDL_Rect{0, 0, 0, 0};
    return monitor;
}

// The part of the monitor that lies on the screen and that panels leave free.
SDL_Rect WorkArea(SDL_Window* window, const SDL_Rect& given) {
    const PlaceRect monitor = Believed(given, "monitor");
    const SDL_Point centre{monitor.x + monitor.w / 2, monitor.y + monitor.h / 2};
    const int display = SDL_GetPointDisplayIndex(&centre);
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0) usable = SDL_Rect{};
    const PlaceRect area =
        UsableArea(monitor, Believed(Screen(window), "screen"), Believed(usable, "work area"));
    return SDL_Rect{area.x, area.y, area.w, area.h};
}

// The whole-number scale of the window from the desktop's setting, lowered
// until it fits.
int ChooseScale(SDL_Window* window, const SDL_Rect& area, int width, int height) {
    const std::string resources = SdlX11Resources(window);
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &dpi, nullptr, nullptr) != 0) dpi = 0;
    const DesktopScale desktop = ScaleFromDesktop(
        DesktopScaleHints{std::getenv("GDK_SCALE"), resources.empty() ? nullptr : resources.c_str(),
                          static_cast<double>(dpi)});
    const int scale = ScaleToFit(desktop.scale, width, height, kFrameAllowanceWidth * desktop.scale,
                                 kFrameAllowanceHeight * desktop.scale, area.w, area.h);
    if (scale != desktop.scale)
        LogLine("scale %d from %s, lowered to %d to fit the %dx%d work area", desktop.scale,
                desktop.why.c_str(), scale, area.w, area.h);
    else
        LogLine("scale %d from %s", scale, desktop.why.c_str());
    return scale;
}

}  // namespace

int SdlSizeAndPlaceWindow(SDL_Window* window, const char* driver, int width, int height) {
    if (std::strcmp(driver, "wayland") == 0) return SdlSizeWaylandWindow(window, width, height);
    const SDL_Rect monitor = PrimaryMonitor(window);
    const SDL_Rect area = WorkArea(window, monitor);
    const int scale = ChooseScale(window, area, width, height);
    if (scale != 1) SDL_SetWindowSize(window, width * scale, height * scale);
    if (area.w > 0 && area.h > 0) {
        const PlacePoint at =
            PlaceWindow(Place(area), Place(Screen(window)), width * scale, height * scale);
        SDL_SetWindowPosition(window, at.x, at.y);
    }
    return scale;
}
