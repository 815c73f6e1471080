// The window: opening it the way the game wants it, its caption, closing.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/backends/sdl_window_look.h"
#include "kit/log.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDefaultRefreshHz = 60;

// SDL falls back to drivers that show nothing (offscreen, dummy) or take
// over the console (kmsdrm); only these put a window on a desktop.
bool ShowsAWindow(const char* driver) {
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

int RefreshHz(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) return kDefaultRefreshHz;
    // Some drivers report nothing or nonsense.
    if (mode.refresh_rate < 24 || mode.refresh_rate > 500) return kDefaultRefreshHz;
    return mode.refresh_rate;
}

// A quit signal before the window is shown: nothing more is opened, and
// BackendClose gives back what was.
bool EndedBeforeShown() {
    if (!SdlQuitSignal()) return false;
    LogLine("a quit signal came before the window was shown; none is opened");
    return true;
}

// The class the desktop knows the window by, and the hints SDL reads as it
// starts video.
void SetClassAndHints() {
    // D123987X, odd but fixed: a second copy and the tests know the X window
    // by it. A Wayland window has only its app id, by which the compositor
    // finds the desktop entry and its icon. Read by SDL when it starts
    // video, not through its hint API.
    ::setenv("SDL_VIDEO_X11_WMCLASS", kSdlWindowClass, 1);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", kSdlAppId, 1);
    // The kit's own handlers see SIGINT, SIGTERM and SIGHUP (sdl_quit_signals.cpp).
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_APP_NAME, "Velmora");
    // sdl2-compat sizes Wayland windows in the output's pixels, as SDL 2
    // did windows without high density, and reports pixels equal to
    // points; the kit asks for high density and sizes in points itself.
    ::setenv("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "0", 1);
}

// SDL 3 names the window by one id on both drivers, which sdl2-compat takes
// from the X11 class: natively the desktop entry's id, chosen once the
// driver is known, before the window exists. SDL 2 has no such hint.
void NameNativeWindow(const char* driver) {
    if (std::strcmp(driver, "wayland") == 0)
        SDL_SetHintWithPriority("SDL_APP_ID", kSdlAppId, SDL_HINT_OVERRIDE);
}

// SDL's video on the chosen driver; the driver, or nullptr (logged) when
// it shows no window or a quit signal came meanwhile.
const char* StartVideo() {
    SdlChooseVideoPath();
    SdlLogVideoPath();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogLine("no display: SDL video cannot start (%s); %s", SDL_GetError(),
                SdlDisplaySettings().c_str());
        return nullptr;
    }
    if (EndedBeforeShown()) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!ShowsAWindow(driver)) {
        LogLine("no display: SDL found only its \"%s\" video driver, which shows no window; %s",
                driver ? driver : "(none)", SdlDisplaySettings().c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SdlCheckInstanceSession(driver);
    NameNativeWindow(driver);
    // On X11 frames go straight to the window's own surface, so no GL
    // library is ever loaded; overriding, as the environment beats ordinary
    // hints. SDL 2's Wayland driver has no such surface and needs its GL one.
    if (std::strcmp(driver, "x11") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    return driver;
}

// A fixed size, opened hidden so that the window manager finds the icon,
// the decoration hints, the scaled size and the place in order when it
// first sees the window.
bool CreateHiddenWindow(SdlWindowState& state, const char* driver, int width, int height) {
    state = SdlWindowState();
    // On Wayland the window's size is in points, and the kit draws in the
    // pixels of its output's scale.
    state.inPixels = std::strcmp(driver, "wayland") == 0;
    state.window = SDL_CreateWindow(
        "", SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0), width, height,
        SDL_WINDOW_HIDDEN | (state.inPixels ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
    if (state.window) return true;
    LogLine("the window cannot be created (%s)", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

void DressAndShow(const SdlWindowState& state, int width, int height) {
    SdlX11KeepResourcesSmall(state.window);
    SdlSetWindowIcon(state.window);
    SdlSetDecorationHints(state.window);
    SDL_ShowWindow(state.window);
    if (state.inPixels) SdlHoldWaylandWindowSize(state.window, width, height);
}

void TakeInput(SdlWindowState& state) {
    SDL_ShowCursor(SDL_ENABLE);
    // Keys are read as scan codes; an input method would only get in the way.
    SDL_StopTextInput();
    SDL_DisableScreenSaver();
    const Uint32 flags = SDL_GetWindowFlags(state.window);
    state.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
    state.minimised = (flags & SDL_WINDOW_MINIMIZED) != 0;
    state.hidden = (flags & SDL_WINDOW_HIDDEN) != 0;
}

// The window shows its black drawing surface at once, while the game is
// still loading; the first present then only sends what it drew.
void ShowFirstBlackFrame() {
    bool fresh = false;
    if (SDL_Surface* surface = SdlDrawingSurface(&fresh)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        const SDL_Rect all{0, 0, surface->w, surface->h};
        if (SdlShowDrawingSurface(&all, 1)) SdlNoteFrameShown();
    }
}

}  // namespace

bool BackendOpenWindow(int width, int height) {
    SdlWindowState& state = SdlWindow();
    if (EndedBeforeShown()) return false;
    SetClassAndHints();
    const char* driver = StartVideo();
    if (!driver || !CreateHiddenWindow(state, driver, width, height)) return false;
    const int scale = SdlSizeAndPlaceWindow(state.window, driver, width, height);
    int windowWidth = width * scale, windowHeight = height * scale;
    if (EndedBeforeShown()) return false;
    DressAndShow(state, width, height);
    TakeInput(state);
    ShowFirstBlackFrame();
    // A fractional scale may leave a pixel to spare beside the picture.
    if (state.inPixels) SDL_GL_GetDrawableSize(state.window, &windowWidth, &windowHeight);
    const int hz = RefreshHz(state.window);
    SdlPacerStart(hz);
    SdlX11WatchConnection(state.window);
    LogLine("window open: %dx%d on SDL's %s driver, %d frames a second", windowWidth, windowHeight,
            driver, hz);
    return true;
}

// Once a start, told by PresentFrame: what the title need not wait for, some
// milliseconds: the arrow, read from the cursor theme's files, and SDL's
// controllers, which scan the input devices and read their mappings.
void BackendFirstPictureSent() {
    SdlWindowState& state = SdlWindow();
    if (!state.window) return;
    state.cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (state.cursor) SDL_SetCursor(state.cursor);
    SdlControllersStart();
}

void BackendSetTitle(const char* utf8) {
    SdlWindowState& state = SdlWindow();
    if (state.window && utf8) SDL_SetWindowTitle(state.window, utf8);
}

void BackendClose() {
    SdlWindowState& state = SdlWindow();
    SdlX11StopWatching();
    SdlStopQuitSignalWaker();
    // After a lost X server, SDL would wait for the window's unmapping
    // forever, and its other connections would each end the process in
    // Xlib as they close; the process is about to end and takes them all.
    if (SdlDisplayLost()) {
        state = SdlWindowState();
        SdlReleaseInstance();
        return;
    }
    SdlControllersStop();
    SdlFreeDrawingSurface();
    if (state.window) {
        SDL_EnableScreenSaver();
        SDL_DestroyWindow(state.window);
    }
    if (state.cursor) SDL_FreeCursor(state.cursor);
    state = SdlWindowState();
    if (SDL_WasInit(0) != 0) SDL_Quit();
    SdlReleaseInstance();
}
