/*
 * Compares the window as it is now with the layout last asked for; the first check that matches
 * decides the step.
 */
#include "kit/backends/wayland_size_keep.h"

#include <cmath>

// The limit is just under half of 1/120, about 0.0083.
bool SameDensity(double a, double b) { return std::fabs(a - b) < 0.004; }

WaylandSizeStep NextWaylandSizeStep(const PointsLayout& asked, const WaylandWindowNow& now,
                                    int refusedWidth, int refusedHeight) {
    // Comes before the fullscreen check, so a changed layout counts there too.
    if (now.wanted.scale != asked.scale || now.wanted.width != asked.width ||
        now.wanted.height != asked.height)
        return WaylandSizeStep::kLayOutAgain;
    if (now.fullscreenOrMaximised) return WaylandSizeStep::kNone;
    if (now.width == asked.width && now.height == asked.height) return WaylandSizeStep::kNone;
    if (now.width == refusedWidth && now.height == refusedHeight) return WaylandSizeStep::kNone;
    return WaylandSizeStep::kAskAgain;
}
