// The window's icon, for task bars, alt-tab and docks that read it from the
// window rather than from the desktop entry.
#include "kit/backends/sdl_window_look.h"
#include "kit/draw/picture.h"
#include "kit/files/image_decode.h"
#include "kit/log.h"

#include <string>

void SdlSetWindowIcon(SDL_Window* window) {
    Picture icon;
    std::string reason;
    if (!DecodePng(kSdlWindowIconPng, kSdlWindowIconPngSize, &icon, &reason)) {
        LogLine("the window icon cannot be decoded (%s)", reason.c_str());
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.image.pixels.data(), icon.image.width, icon.image.height, 32, icon.image.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        LogLine("the window icon cannot be made (%s)", SDL_GetError());
        return;
    }
    // SDL copies the pixels into the window's property at once.
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
