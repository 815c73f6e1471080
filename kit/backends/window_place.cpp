/*
 * Places a window by rectangle arithmetic alone, without asking the desktop anything. UsableArea
 * narrows the monitor first to the screen and then to the work area, and PlaceWindow puts the
 * window in such an area, working out each axis on its own. Both turn an implausible rectangle
 * into an empty one at entry, so the sums that follow stay far inside int.
 */
#include "kit/backends/window_place.h"

#include "kit/draw/rect.h"

#include <algorithm>

namespace {

bool Empty(const PlaceRect& r) { return r.w <= 0 || r.h <= 0; }

PlaceRect Believed(const PlaceRect& r) {
    return PlaceRectBelievable(r) ? r : PlaceRect{0, 0, 0, 0};
}

KitRect Edges(const PlaceRect& r) { return KitRect{r.x, r.y, r.x + r.w, r.y + r.h}; }

PlaceRect Common(const PlaceRect& a, const PlaceRect& b) {
    const KitRect cut = Intersection(Edges(a), Edges(b));
    if (IsEmpty(cut)) return PlaceRect{0, 0, 0, 0};
    return PlaceRect{cut.left, cut.top, cut.right - cut.left, cut.bottom - cut.top};
}

// One axis: the area's start, its length, the screen's, and the window's.
int Place(int area, int areaLength, int screen, int screenLength, int length) {
    const int centred = area + (areaLength - length) / 2;
    if (length <= areaLength) return centred;
    // With an area of 1040 from 0 on a screen of 1080, a length of 1060 centres at -10 and is
    // moved to 0, the nearest start in 0 to 20. The test above keeps the clamp's upper bound from
    // falling below its lower one.
    if (length <= screenLength) return std::clamp(centred, screen, screen + screenLength - length);
    return area;
}

}  // namespace

bool PlaceRectBelievable(const PlaceRect& r) {
    const auto within = [](int n, int low) { return n >= low && n <= kPlaceLimit; };
    return within(r.x, -kPlaceLimit) && within(r.y, -kPlaceLimit) && within(r.w, 0) &&
           within(r.h, 0);
}

PlaceRect UsableArea(const PlaceRect& givenMonitor, const PlaceRect& givenScreen,
                     const PlaceRect& givenWorkArea) {
    const PlaceRect monitor = Believed(givenMonitor);
    const PlaceRect screen = Believed(givenScreen);
    const PlaceRect workArea = Believed(givenWorkArea);
    PlaceRect area = monitor;
    if (!Empty(screen)) {
        const PlaceRect onScreen = Common(monitor, screen);
        area = Empty(onScreen) ? screen : onScreen;
    }
    if (!Empty(workArea)) {
        const PlaceRect free = Common(area, workArea);
        if (!Empty(free)) area = free;
    }
    return area;
}

PlacePoint PlaceWindow(const PlaceRect& givenArea, const PlaceRect& givenScreen, int w, int h) {
    const PlaceRect area = Believed(givenArea);
    const PlaceRect screen = Believed(givenScreen);
    // With no known screen the area bounds the window too, so one longer than the area starts at
    // the area's edge.
    const PlaceRect bounds = Empty(screen) ? area : screen;
    w = std::clamp(w, 0, kPlaceLimit);
    h = std::clamp(h, 0, kPlaceLimit);
    return PlacePoint{Place(area.x, area.w, bounds.x, bounds.w, w),
                      Place(area.y, area.h, bounds.y, bounds.h, h)};
}
