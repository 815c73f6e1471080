// What the window manager is told of the game's window beyond its title:
// its icon, and which decorations and actions a fixed-size window allows.
#ifndef VELMORA_KIT_BACKENDS_SDL_WINDOW_LOOK_H
#define VELMORA_KIT_BACKENDS_SDL_WINDOW_LOOK_H

#include <SDL.h>

#include <cstddef>

// What desktops know the game by: its desktop entry's id, which is a native
// Wayland window's app id and the X11 window's desktop-file property. The
// X11 class stays kSdlWindowClass, which the single-copy rule goes by.
constexpr const char* kSdlAppId = "io.github.velmora.velmora";

// The generated 64 x 64 icon's PNG bytes, compiled in by the build
// (cmake/window_look.cmake) so that nothing is looked up at run time.
extern const unsigned char kSdlWindowIconPng[];
extern const size_t kSdlWindowIconPngSize;

// Both best called before the window is first shown, when window managers
// read them; both only log what fails.
void SdlSetWindowIcon(SDL_Window* window);
void SdlSetDecorationHints(SDL_Window* window);

#endif
