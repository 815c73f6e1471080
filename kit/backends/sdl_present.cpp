// Showing a frame: its changed rectangles enlarged into the drawing surface
// (sdl_drawing_surface.cpp: the window's own surface on X11, on Wayland one
// of the window's pixels shown through a texture), the picture centred at
// the largest whole scale the window holds, black around it; pacing to the
// refresh.
#include "kit/backend.h"
#include "kit/backends/scaled_copy.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/frame/frame_damage.h"
#include "kit/log.h"

#include <algorithm>
#include <vector>

namespace {

// A surface of another layout than 32 bits gets the enlarged rectangle
// through this, converted by SDL.
std::vector<uint32_t> converting;

bool CopyRect(const uint32_t* pixels, int width, int height, const KitRect& rect,
              const PictureLayout& layout, SDL_Surface* surface, SDL_Rect* sent) {
    const Uint32 format = surface->format->format;
    KitRect written{};
    if (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // The back buffer's top byte is not alpha; an ARGB surface must not
        // see it as transparency.
        const uint32_t setBits = format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0;
        const WindowPixels window{static_cast<uint32_t*>(surface->pixels),
                                  static_cast<size_t>(surface->pitch) / 4, surface->w, surface->h};
        written = ScaledCopy(pixels, width, height, rect, layout, window, setBits);
    } else {
        // Enlarged where it lands, into a buffer of the surface's size, then
        // converted there alone.
        converting.resize(static_cast<size_t>(surface->w) * surface->h);
        const WindowPixels window{converting.data(), static_cast<size_t>(surface->w), surface->w,
                                  surface->h};
        written = ScaledCopy(pixels, width, height, rect, layout, window, 0);
        if (!IsEmpty(written)) {
            const uint32_t* from =
                converting.data() + static_cast<size_t>(written.top) * surface->w + written.left;
            Uint8* to = static_cast<Uint8*>(surface->pixels) +
                        static_cast<size_t>(written.top) * surface->pitch +
                        static_cast<size_t>(written.left) * surface->format->BytesPerPixel;
            if (SDL_ConvertPixels(written.right - written.left, written.bottom - written.top,
                                  SDL_PIXELFORMAT_XRGB8888, from, surface->w * 4, format, to,
                                  surface->pitch) != 0)
                return false;
        }
    }
    *sent = SDL_Rect{written.left, written.top, written.right - written.left,
                     written.bottom - written.top};
    return true;
}

}  // namespace

bool BackendPresent(const uint32_t* pixels, int width, int height, const KitRect* rects,
                    int count) {
    SdlWindowState& state = SdlWindow();
    if (!state.window || !pixels) return false;
    if (!state.mustResend && count == 0) return true;
    bool fresh = false;
    SDL_Surface* surface = SdlDrawingSurface(&fresh);
    if (!surface) {
        LogLine("the window has no surface (%s)", SDL_GetError());
        return false;
    }
    // More rectangles than the damage set holds are not made; should they
    // come, the whole frame goes.
    const bool whole = state.mustResend || fresh || count > kMaxDamageRects;
    // A window the window manager made larger, or a new surface, shows
    // nothing of what was there before: black, then the whole frame.
    if (whole && SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) != 0) {
        LogLine("the window's surface cannot be cleared (%s)", SDL_GetError());
        return false;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        LogLine("the window's surface cannot be locked (%s)", SDL_GetError());
        return false;
    }
    // Laid out where it is seen: SDL's surface may be larger than the
    // window (kit/backends/sdl_x11_window_size.cpp).
    int shownWidth = surface->w, shownHeight = surface->h;
    if (state.knownWidth > 0 && state.knownHeight > 0) {
        shownWidth = std::min(shownWidth, state.knownWidth);
        shownHeight = std::min(shownHeight, state.knownHeight);
    }
    const PictureLayout layout = LayoutInWindow(shownWidth, shownHeight, width, height);
    const KitRect frame{0, 0, width, height};
    SDL_Rect sent[kMaxDamageRects];
    int sending = 0;
    bool copied = true;
    if (whole) {
        copied = CopyRect(pixels, width, height, frame, layout, surface, &sent[0]);
        sent[0] = SDL_Rect{0, 0, surface->w, surface->h};
        sending = 1;
    } else {
        for (int i = 0; i < count && copied; ++i) {
            copied = CopyRect(pixels, width, height, rects[i], layout, surface, &sent[sending]);
            if (sent[sending].w > 0 && sent[sending].h > 0) ++sending;
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!copied) {
        LogLine("the frame cannot be copied to the window (%s)", SDL_GetError());
        return false;
    }
    if (sending > 0 && !SdlShowDrawingSurface(sent, sending)) {
        LogLine("the window cannot be updated (%s)", SDL_GetError());
        return false;
    }
    state.mustResend = false;
    if (sending > 0) SdlNoteFrameShown();
    return true;
}

void SdlNoteFrameShown() {
    SdlWindowState& state = SdlWindow();
    if (state.frameShown) return;
    state.frameShown = true;
    LogLine("first frame shown");
}

void BackendAwaitRefresh() { SdlPacerWait(); }
