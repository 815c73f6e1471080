// Where a frame is enlarged to and how it reaches the screen. On X11 that
// is the window's own surface, as SDL gives it. On Wayland SDL 2 makes that
// surface the window's size in points, whatever the output's scale, and the
// compositor enlarges it, blurred; there the kit keeps a surface of the
// window's size in pixels and shows it through a texture of that size.
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

namespace {

constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_XRGB8888;

void FreePixels(SdlWindowState& state) {
    if (state.texture) SDL_DestroyTexture(state.texture);
    if (state.pixels) SDL_FreeSurface(state.pixels);
    state.texture = nullptr;
    state.pixels = nullptr;
}

// The surface, again whenever the window's size in pixels changed (another
// output's scale, a compositor's resize).
SDL_Surface* PixelSurface(SdlWindowState& state, bool* fresh) {
    if (!state.renderer) {
        // No vsync: frames are paced by the kit, and a hidden window's
        // swap would wait for the compositor.
        state.renderer = SDL_CreateRenderer(state.window, -1, 0);
        if (!state.renderer) return nullptr;
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(state.renderer, &info) == 0)
            LogLine("frames drawn in the window's pixels, shown by SDL's %s renderer", info.name);
    }
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(state.renderer, &width, &height) != 0) return nullptr;
    if (state.pixels && state.pixels->w == width && state.pixels->h == height) return state.pixels;
    const bool resized = state.pixels != nullptr;
    FreePixels(state);
    state.pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kPixelFormat);
    if (state.pixels)
        state.texture = SDL_CreateTexture(state.renderer, kPixelFormat, SDL_TEXTUREACCESS_STREAMING,
                                          width, height);
    if (!state.texture) {
        FreePixels(state);
        return nullptr;
    }
    if (resized) LogLine("the window is now %dx%d pixels", width, height);
    *fresh = true;
    return state.pixels;
}

}  // namespace

SDL_Surface* SdlDrawingSurface(bool* fresh) {
    SdlWindowState& state = SdlWindow();
    *fresh = false;
    if (!state.inPixels) return SDL_GetWindowSurface(state.window);
    return PixelSurface(state, fresh);
}

bool SdlShowDrawingSurface(const SDL_Rect* rects, int count) {
    SdlWindowState& state = SdlWindow();
    if (!state.inPixels) return SDL_UpdateWindowSurfaceRects(state.window, rects, count) == 0;
    if (!state.pixels) return false;
    const SDL_Surface* from = state.pixels;
    for (int i = 0; i < count; ++i) {
        const Uint8* first = static_cast<const Uint8*>(from->pixels) +
                             static_cast<size_t>(rects[i].y) * from->pitch +
                             static_cast<size_t>(rects[i].x) * from->format->BytesPerPixel;
        if (SDL_UpdateTexture(state.texture, &rects[i], first, from->pitch) != 0) return false;
    }
    // The renderer's buffer is not kept from one present to the next: all
    // of the texture goes every time.
    if (SDL_RenderCopy(state.renderer, state.texture, nullptr, nullptr) != 0) return false;
    SDL_RenderPresent(state.renderer);
    return true;
}

void SdlFreeDrawingSurface() {
    SdlWindowState& state = SdlWindow();
    FreePixels(state);
    if (state.renderer) SDL_DestroyRenderer(state.renderer);
    state.renderer = nullptr;
}
