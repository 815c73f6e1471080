// What the SDL backend's files share. Nothing outside kit/backends sees SDL.
#ifndef VELMORA_KIT_BACKENDS_SDL_BACKEND_STATE_H
#define VELMORA_KIT_BACKENDS_SDL_BACKEND_STATE_H

#include <SDL.h>

// The X11 class and Wayland app id, and the name of the single-copy lock.
constexpr const char* kSdlWindowClass = "D123987X";

struct SdlWindowState {
    SDL_Window* window = nullptr;
    SDL_Cursor* cursor = nullptr;
    bool quit = false;
    bool focused = false;
    bool minimised = false;
    bool hidden = false;
    bool exposed = false;     // since the last BackendPollEvents
    bool mustResend = false;  // the window's picture was lost: send it even if unchanged
    bool frameShown = false;  // a frame, the black one at the opening, is up
};

SdlWindowState& SdlWindow();

// Updates the window state from one event.
void SdlHandleEvent(const SDL_Event& event);

// SDL_AUDIODEVICEREMOVED: the audio device thread is told.
void SdlAudioDeviceRemoved(Uint32 which, bool capture);

// Frame pacing: every SdlPacerWait returns at the next deadline of a clock
// running at hz frames per second.
void SdlPacerStart(int hz);
void SdlPacerWait();

// Logs when the window's video driver is not the one the single-copy lock
// was named after.
void SdlCheckInstanceSession(const char* driver);
void SdlReleaseInstance();

#endif
