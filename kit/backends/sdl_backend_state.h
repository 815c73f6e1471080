// What the SDL backend's files share. Nothing outside kit/backends sees SDL.
#ifndef VELMORA_KIT_BACKENDS_SDL_BACKEND_STATE_H
#define VELMORA_KIT_BACKENDS_SDL_BACKEND_STATE_H

#include <SDL.h>

#include <poll.h>

#include <string>

// The X11 class and Wayland app id, and the name of the single-copy lock.
constexpr const char* kSdlWindowClass = "D123987X";

struct SdlWindowState {
    SDL_Window* window = nullptr;
    SDL_Cursor* cursor = nullptr;
    bool quit = false;
    bool focused = false;
    bool minimised = false;
    bool hidden = false;
    bool exposed = false;      // since the last BackendPollEvents
    bool mustResend = false;   // the window's picture was lost: send it even if unchanged
    bool frameShown = false;   // a frame, the black one at the opening, is up
    bool lostNoted = false;    // the lost display has been logged
    bool signalNoted = false;  // the quit signal has been logged
    // The window's size as the X server last told it (0 x 0: not known),
    // asked again after the events that may come with a resize; the
    // picture is laid out in it where SDL's surface is larger.
    bool sizeUnsure = false;
    int knownWidth = 0;
    int knownHeight = 0;
    // On Wayland frames are drawn in the window's pixels, not its points,
    // and shown through these (kit/backends/sdl_drawing_surface.cpp).
    bool inPixels = false;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;
};

SdlWindowState& SdlWindow();

// Updates the window state from one event.
void SdlHandleEvent(const SDL_Event& event);

// Sizes the hidden window at the desktop's whole-number scale, lowered
// until it fits, and places it on the part of the primary monitor on the
// screen (kit/backends/window_place.h); returns the scale.
// On Wayland sizes it in points for the output's scale (below).
int SdlSizeAndPlaceWindow(SDL_Window* window, const char* driver, int width, int height);

// A native Wayland window sized in points for its output's scale, which
// may be fractional; returns the whole scale the picture is drawn at
// (kit/backends/sdl_wayland_size.cpp). Once shown, its size is held fixed,
// sized again should the scale have come only then, and a compositor that
// will not keep it is logged.
int SdlSizeWaylandWindow(SDL_Window* window, int width, int height);
void SdlHoldWaylandWindowSize(SDL_Window* window, int width, int height);
// Once shown, after its events: laid out again for new pixels to a point,
// or its size asked for again; true when it did either.
bool SdlFollowWaylandWindowSize(SDL_Window* window);

// The surface frames are enlarged into, fresh when it is new and holds
// nothing yet, nullptr with SDL's error; and showing its rectangles.
SDL_Surface* SdlDrawingSurface(bool* fresh);
bool SdlShowDrawingSurface(const SDL_Rect* rects, int count);
void SdlFreeDrawingSurface();

// The window's size asked of the X server, for knownWidth x knownHeight
// (kit/backends/sdl_x11_window_size.cpp); 0 x 0 off X11.
void SdlX11CheckWindowSize(SdlWindowState& state);

// The X11 desktop beyond SDL (kit/backends/sdl_x11_desktop.cpp); empty,
// false or nothing on Wayland and without Xlib.
std::string SdlX11Resources(SDL_Window* window);
// The RandR 1.5 primary monitor, else the first.
bool SdlX11PrimaryMonitor(SDL_Window* window, SDL_Rect* monitor);
// A resource database far past any desktop's own is cut, for the
// connection's own lookups, to the lines the cursor needs; logged.
void SdlX11KeepResourcesSmall(SDL_Window* window);
// The root window's rectangle, the whole screen.
bool SdlX11Screen(SDL_Window* window, SDL_Rect* screen);
// The connection to the X server (kit/backends/sdl_x11_connection.cpp).
// Before SDL starts: from now on a lost connection ends the kit at once,
// with the log's line.
void SdlX11CatchLostConnection();
// Once the window is up: a lost connection only sets SdlDisplayLost, for
// the next poll of the window; and from SdlX11StopWatching, as the window
// closes, ends the kit at once again.
void SdlX11WatchConnection(SDL_Window* window);
void SdlX11StopWatching();
bool SdlDisplayLost();
// Sleeps with no timer (timeoutMs -1) or up to timeoutMs until the X
// connection has input, is lost or a quit signal comes; false when the
// window is not on X11.
bool SdlX11AwaitInput(SDL_Window* window, int timeoutMs);

// The quit signals (kit/backends/sdl_quit_signals.cpp): the one caught, 0
// for none; a descriptor that reads as ready from the first one on, -1
// when there is none.
int SdlQuitSignal();
int SdlQuitSignalFd();
// SDL's own wait, on drivers other than X11, is ended by a quit signal
// only through an event pushed from another thread: one is kept while
// the window is open.
void SdlStartQuitSignalWaker();
void SdlStopQuitSignalWaker();

// For a "no display" line: which of DISPLAY and WAYLAND_DISPLAY were set,
// and that SDL opened none of them (kit/backends/sdl_display_settings.cpp).
std::string SdlDisplaySettings();

// Game controllers (kit/backends/sdl_controllers.cpp), started with the
// window and stopped with it; updated at each poll of the window's events,
// before its queue is read. SdlControllerEvent: false for an event that is
// not a controller's. SdlControllerKeys sets the keys they hold.
void SdlControllersStart();
void SdlControllersUpdate();
bool SdlControllerEvent(const SDL_Event& event);
void SdlControllerKeys(unsigned char keys[256]);
void SdlControllersStop();

// What waiting wakes on for controllers (kit/backends/sdl_controller_wake.cpp):
// SdlControllerWaitSet fills up to max descriptors to poll beside the
// display's and the timeout to poll with (-1: none); SdlControllerWaitDone
// takes the poll's answer.
void SdlStartControllerWake();
void SdlStopControllerWake();
void SdlWatchController(SDL_JoystickID id, const char* path);
void SdlUnwatchController(SDL_JoystickID id);
constexpr int kSdlControllerWaitMax = 16;
int SdlControllerWaitSet(pollfd* fds, int max, int* timeoutMs);
void SdlControllerWaitDone(const pollfd* fds, int count);

// SDL_AUDIODEVICEREMOVED: the audio device thread is told.
void SdlAudioDeviceRemoved(Uint32 which, bool capture);

// Frame pacing: every SdlPacerWait returns at the next deadline of a clock
// running at hz frames per second.
void SdlPacerStart(int hz);
void SdlPacerWait();

// A picture is up in the window: the first time, logs "first frame shown",
// the start-up time a player sees.
void SdlNoteFrameShown();

// What the Wayland compositor says of itself, when WAYLAND_DISPLAY names
// one (kit/backends/sdl_wayland_session.cpp).
struct VideoSession;
void SdlReadWaylandSession(VideoSession& session);
// Before Xlib connects for the session's probe (sdl_x11_answers.cpp): whether
// the local X server DISPLAY names gives any reply within boundMs.
enum class X11Answer { kAnswers, kSilent, kQuit };
X11Answer SdlX11ServerAnswers(const char* display, int boundMs);

// Tells SDL which video driver to start, before it starts video
// (kit/backends/sdl_video_path.cpp); the driver chosen, or nullptr where
// SDL or the player chooses. Chooses once, however often asked;
// SdlLogVideoPath then logs why.
const char* SdlChooseVideoPath();
void SdlLogVideoPath();

// Logs the SDL library's version, and the SDL 3 under it where sdl2-compat
// is the library (kit/backends/sdl_version.cpp).
void SdlLogVersion();

// Logs when the window's video driver is not the one the single-copy lock
// was named after.
void SdlCheckInstanceSession(const char* driver);
void SdlReleaseInstance();

#endif
