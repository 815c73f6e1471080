// What a native Wayland window's size needs once it is shown: laid out
// again when its output's pixels to a point change (the scale set anew, or
// learnt only after mapping), or its fixed size asked for again when a
// compositor that tiled or resized it lets go. Portable, tested headless.
#ifndef VELMORA_KIT_BACKENDS_WAYLAND_SIZE_KEEP_H
#define VELMORA_KIT_BACKENDS_WAYLAND_SIZE_KEEP_H

#include "kit/backends/window_scale.h"

enum class WaylandSizeStep { kNone, kLayOutAgain, kAskAgain };

struct WaylandWindowNow {
    PointsLayout wanted;  // LayoutInPoints at the window's pixels to a point now
    int width;            // its size in points now
    int height;
    bool fullscreenOrMaximised;  // the compositor's to size: left as it is
};

// Whether two readings of pixels to a point are one density: SDL's whole
// pixels over its points differ from the density by up to half a pixel
// over the points, while densities differ by a 120th at least.
bool SameDensity(double a, double b);

// `asked` is the layout last asked for; `refusedWidth` x `refusedHeight`
// the size last answered with kAskAgain (0 x 0 for none), so that a
// compositor that keeps its own size is asked once, not in a loop.
WaylandSizeStep NextWaylandSizeStep(const PointsLayout& asked, const WaylandWindowNow& now,
                                    int refusedWidth, int refusedHeight);

#endif
