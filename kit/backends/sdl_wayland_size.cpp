// A native Wayland window's size: in points, at the pixels its output has
// to a point, so that the picture fills it at a whole scale one for one;
// and held there, as tiling compositors float only windows whose least
// and largest sizes are one, and offer no maximise button for them.
#include "kit/backends/sdl_backend_state.h"
#include "kit/backends/window_scale.h"
#include "kit/log.h"

namespace {

// Pixels to a point, from what SDL made of the window.
double PixelsToAPoint(SDL_Window* window) {
    int points = 0, pixels = 0;
    SDL_GetWindowSize(window, &points, nullptr);
    // Any window's on Wayland, despite the name; SDL_GetWindowSizeInPixels
    // is not in SDL before 2.26.
    SDL_GL_GetDrawableSize(window, &pixels, nullptr);
    return points > 0 && pixels > 0 ? static_cast<double>(pixels) / points : 1.0;
}

PointsLayout asked{1, 0, 0};

}  // namespace

int SdlSizeWaylandWindow(SDL_Window* window, int width, int height) {
    const double ratio = PixelsToAPoint(window);
    const PointsLayout layout = LayoutInPoints(width, height, ratio);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != layout.width || h != layout.height)
        SDL_SetWindowSize(window, layout.width, layout.height);
    int pixelsWidth = 0, pixelsHeight = 0;
    SDL_GL_GetDrawableSize(window, &pixelsWidth, &pixelsHeight);
    LogLine("scale %d from the output's scale, %g pixels to a point: %dx%d points, %dx%d pixels",
            layout.scale, ratio, layout.width, layout.height, pixelsWidth, pixelsHeight);
    asked = layout;
    return layout.scale;
}

void SdlHoldWaylandWindowSize(SDL_Window* window, int width, int height) {
    // From 2.28 SDL may learn a fractional scale only once the window is
    // on its output (wp_fractional_scale_v1): sized again for it.
    const PointsLayout now = LayoutInPoints(width, height, PixelsToAPoint(window));
    if (now.scale != asked.scale || now.width != asked.width || now.height != asked.height)
        SdlSizeWaylandWindow(window, width, height);
    // A toplevel exists only once shown; SDL sends the two sizes then.
    SDL_SetWindowMinimumSize(window, asked.width, asked.height);
    SDL_SetWindowMaximumSize(window, asked.width, asked.height);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != asked.width || h != asked.height)
        LogLine("the compositor does not keep the window at %dx%d points: it made it %dx%d",
                asked.width, asked.height, w, h);
}
