// Showing a frame: copied into the window's own surface, then paced.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the frame into the surface, clipped to whichever is smaller.
bool CopyFrame(const uint32_t* pixels, int width, int height, SDL_Surface* surface) {
    const int w = std::min(width, surface->w);
    const int h = std::min(height, surface->h);
    const Uint32 format = surface->format->format;
    const int sourcePitch = width * 4;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    bool ok = true;
    if (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // The back buffer's top byte is not alpha; an ARGB surface must not
        // see it as transparency.
        const Uint32 fill = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
        for (int y = 0; y < h; ++y) {
            const uint32_t* from = pixels + static_cast<size_t>(y) * width;
            Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                                   static_cast<size_t>(y) * surface->pitch);
            if (fill == 0) {
                std::memcpy(to, from, static_cast<size_t>(w) * 4);
            } else {
                for (int x = 0; x < w; ++x) to[x] = from[x] | fill;
            }
        }
    } else {
        ok = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_XRGB8888, pixels, sourcePitch, format,
                               surface->pixels, surface->pitch) == 0;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return ok;
}

}  // namespace

bool BackendPresent(const uint32_t* pixels, int width, int height, bool changed) {
    SdlWindowState& state = SdlWindow();
    if (!state.window || !pixels) return false;
    if (changed || state.mustResend) {
        SDL_Surface* surface = SDL_GetWindowSurface(state.window);
        if (!surface) {
            LogLine("the window has no surface (%s)", SDL_GetError());
            return false;
        }
        if (!CopyFrame(pixels, width, height, surface)) {
            LogLine("the frame cannot be copied to the window (%s)", SDL_GetError());
            return false;
        }
        if (SDL_UpdateWindowSurface(state.window) != 0) {
            LogLine("the window cannot be updated (%s)", SDL_GetError());
            return false;
        }
        state.mustResend = false;
    }
    SdlPacerWait();
    return true;
}
