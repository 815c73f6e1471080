// Showing a frame: its changed rectangles copied into the window's own
// surface and sent; pacing to the refresh.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxSentRects = 16;

// Copies a rectangle of the frame into the surface, clipped to whichever
// is smaller.
bool CopyRect(const uint32_t* pixels, int width, int height, const SDL_Rect& rect,
              SDL_Surface* surface) {
    const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int x1 = std::min({rect.x + rect.w, width, surface->w});
    const int y1 = std::min({rect.y + rect.h, height, surface->h});
    if (x0 >= x1 || y0 >= y1) return true;
    const Uint32 format = surface->format->format;
    const int sourcePitch = width * 4;
    const uint32_t* source = pixels + static_cast<size_t>(y0) * width + x0;
    Uint8* destination = static_cast<Uint8*>(surface->pixels) +
                         static_cast<size_t>(y0) * surface->pitch + static_cast<size_t>(x0) * 4;
    if (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // The back buffer's top byte is not alpha; an ARGB surface must not
        // see it as transparency.
        const Uint32 fill = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
        for (int y = y0; y < y1; ++y) {
            const uint32_t* from = source + static_cast<size_t>(y - y0) * width;
            Uint32* to = reinterpret_cast<Uint32*>(destination +
                                                   static_cast<size_t>(y - y0) * surface->pitch);
            if (fill == 0) {
                std::memcpy(to, from, static_cast<size_t>(x1 - x0) * 4);
            } else {
                for (int x = 0; x < x1 - x0; ++x) to[x] = from[x] | fill;
            }
        }
        return true;
    }
    // Another layout has its own pixel size.
    Uint8* converted = static_cast<Uint8*>(surface->pixels) +
                       static_cast<size_t>(y0) * surface->pitch +
                       static_cast<size_t>(x0) * surface->format->BytesPerPixel;
    return SDL_ConvertPixels(x1 - x0, y1 - y0, SDL_PIXELFORMAT_XRGB8888, source, sourcePitch,
                             format, converted, surface->pitch) == 0;
}

}  // namespace

bool BackendPresent(const uint32_t* pixels, int width, int height, const KitRect* rects,
                    int count) {
    SdlWindowState& state = SdlWindow();
    if (!state.window || !pixels) return false;
    const SDL_Rect whole{0, 0, width, height};
    SDL_Rect sent[kMaxSentRects];
    int sending = 0;
    if (state.mustResend || count > kMaxSentRects) {
        sent[sending++] = whole;
    } else {
        for (int i = 0; i < count; ++i) {
            const KitRect& r = rects[i];
            sent[sending++] = SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
        }
    }
    if (sending == 0) return true;
    SDL_Surface* surface = SDL_GetWindowSurface(state.window);
    if (!surface) {
        LogLine("the window has no surface (%s)", SDL_GetError());
        return false;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        LogLine("the window's surface cannot be locked (%s)", SDL_GetError());
        return false;
    }
    bool copied = true;
    for (int i = 0; i < sending && copied; ++i)
        copied = CopyRect(pixels, width, height, sent[i], surface);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!copied) {
        LogLine("the frame cannot be copied to the window (%s)", SDL_GetError());
        return false;
    }
    if (SDL_UpdateWindowSurfaceRects(state.window, sent, sending) != 0) {
        LogLine("the window cannot be updated (%s)", SDL_GetError());
        return false;
    }
    state.mustResend = false;
    return true;
}

void BackendAwaitRefresh() { SdlPacerWait(); }
