// The window's Xlib connection, for the backend's files that speak to the
// X server beyond SDL.
#ifndef VELMORA_KIT_BACKENDS_SDL_X11_DISPLAY_H
#define VELMORA_KIT_BACKENDS_SDL_X11_DISPLAY_H

#if VELMORA_WITH_X11
#include <SDL.h>
#include <X11/Xlib.h>

// nullptr when the window is not on X11.
Display* SdlX11DisplayOf(SDL_Window* window);
#endif

#endif
