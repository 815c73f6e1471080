#include "kit/backends/window_place.h"

#include <algorithm>

namespace {

bool Empty(const PlaceRect& r) { return r.w <= 0 || r.h <= 0; }

PlaceRect Intersection(const PlaceRect& a, const PlaceRect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    if (right <= left || bottom <= top) return PlaceRect{0, 0, 0, 0};
    return PlaceRect{left, top, right - left, bottom - top};
}

// One axis: the area's start, its length, the screen's, and the window's.
int Place(int area, int areaLength, int screen, int screenLength, int length) {
    const int centred = area + (areaLength - length) / 2;
    if (length <= areaLength) return centred;
    if (length <= screenLength) return std::clamp(centred, screen, screen + screenLength - length);
    return area;
}

}  // namespace

PlaceRect UsableArea(const PlaceRect& monitor, const PlaceRect& screen, const PlaceRect& workArea) {
    PlaceRect area = monitor;
    if (!Empty(screen)) {
        const PlaceRect onScreen = Intersection(monitor, screen);
        area = Empty(onScreen) ? screen : onScreen;
    }
    if (!Empty(workArea)) {
        const PlaceRect free = Intersection(area, workArea);
        if (!Empty(free)) area = free;
    }
    return area;
}

PlacePoint PlaceWindow(const PlaceRect& area, const PlaceRect& screen, int w, int h) {
    const PlaceRect bounds = Empty(screen) ? area : screen;
    return PlacePoint{Place(area.x, area.w, bounds.x, bounds.w, w),
                      Place(area.y, area.h, bounds.y, bounds.h, h)};
}
