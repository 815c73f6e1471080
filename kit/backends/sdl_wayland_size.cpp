// A native Wayland window's size: in points, at the pixels its output has
// to a point, so that the picture fills it at a whole scale one for one;
// and held there, as tiling compositors float only windows whose least
// and largest sizes are one, and offer no maximise button for them. Laid
// out again when the pixels to a point change, asked for again when a
// compositor lets go of a size of its own (kit/backends/wayland_size_keep.h).
#include "kit/backends/sdl_backend_state.h"
#include "kit/backends/wayland_size_keep.h"
#include "kit/backends/window_scale.h"
#include "kit/log.h"

#include <cmath>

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

constexpr int kLooseSize = 16384;

PointsLayout asked{1, 0, 0};
double askedRatio = 1;
int pictureWidth = 0, pictureHeight = 0;
int refusedWidth = 0, refusedHeight = 0;
bool toldNotKept = false;

// SDL 3.4 may tell the size a compositor gave only after showing: a
// shell that makes every window its own size is then learnt later.
void TellIfNotKept(SDL_Window* window) {
    if (toldNotKept) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w == asked.width && h == asked.height) return;
    LogLine("the compositor does not keep the window at %dx%d points: it made it %dx%d",
            asked.width, asked.height, w, h);
    toldNotKept = true;
}

// The least and largest sizes, which a toplevel takes only once shown.
void FixSize(SDL_Window* window) {
    SDL_SetWindowMinimumSize(window, asked.width, asked.height);
    SDL_SetWindowMaximumSize(window, asked.width, asked.height);
}

}  // namespace

int SdlSizeWaylandWindow(SDL_Window* window, int width, int height) {
    const double ratio = PixelsToAPoint(window);
    const PointsLayout layout = LayoutInPoints(width, height, ratio);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != layout.width || h != layout.height)
        SDL_SetWindowSize(window, layout.width, layout.height);
    // What the points come to, as SDL rounds them: SDL 3 tells the new
    // size in pixels only once the compositor has answered.
    const long pixelsWidth = std::lround(layout.width * ratio);
    const long pixelsHeight = std::lround(layout.height * ratio);
    LogLine("scale %d from the output's scale, %g pixels to a point: %dx%d points, %ldx%ld pixels",
            layout.scale, ratio, layout.width, layout.height, pixelsWidth, pixelsHeight);
    asked = layout;
    askedRatio = ratio;
    pictureWidth = width;
    pictureHeight = height;
    refusedWidth = refusedHeight = 0;
    toldNotKept = false;
    return layout.scale;
}

void SdlHoldWaylandWindowSize(SDL_Window* window, int width, int height) {
    // From 2.28 SDL may learn a fractional scale only once the window is
    // on its output (wp_fractional_scale_v1): sized again for it.
    const PointsLayout now = LayoutInPoints(width, height, PixelsToAPoint(window));
    if (now.scale != asked.scale || now.width != asked.width || now.height != asked.height)
        SdlSizeWaylandWindow(window, width, height);
    FixSize(window);
    TellIfNotKept(window);
}

bool SdlFollowWaylandWindowSize(SDL_Window* window) {
    if (pictureWidth <= 0) return false;
    double ratio = PixelsToAPoint(window);
    if (SameDensity(ratio, askedRatio)) ratio = askedRatio;
    WaylandWindowNow now{
        LayoutInPoints(pictureWidth, pictureHeight, ratio), 0, 0,
        (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0};
    SDL_GetWindowSize(window, &now.width, &now.height);
    switch (NextWaylandSizeStep(asked, now, refusedWidth, refusedHeight)) {
        case WaylandSizeStep::kNone:
            if (now.fullscreenOrMaximised) TellIfNotKept(window);
            return false;
        case WaylandSizeStep::kLayOutAgain:
            LogLine("the output's pixels to a point are now %g: the window laid out again", ratio);
            // Loosened first: SDL keeps a new size inside the old least
            // and largest ones (SDL 2 takes no 0 for "none").
            SDL_SetWindowMinimumSize(window, 1, 1);
            SDL_SetWindowMaximumSize(window, kLooseSize, kLooseSize);
            SdlSizeWaylandWindow(window, pictureWidth, pictureHeight);
            FixSize(window);
            return true;
        case WaylandSizeStep::kAskAgain:
            LogLine("the compositor let the window go at %dx%d points: asked for %dx%d again",
                    now.width, now.height, asked.width, asked.height);
            refusedWidth = now.width;
            refusedHeight = now.height;
            SDL_SetWindowSize(window, asked.width, asked.height);
            return true;
    }
    return false;
}
