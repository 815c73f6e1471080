// Rectangle maths, the one home for it: half-open rectangles, right and
// bottom outside.
#ifndef VELMORA_KIT_DRAW_RECT_H
#define VELMORA_KIT_DRAW_RECT_H

#include "platform/platform.h"

#include <algorithm>

inline bool Overlaps(const KitRect& a, const KitRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Sharing an edge counts: two such rectangles merge without a gap.
inline bool TouchOrOverlap(const KitRect& a, const KitRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

inline bool IsEmpty(const KitRect& r) { return r.left >= r.right || r.top >= r.bottom; }

inline KitRect Intersection(const KitRect& a, const KitRect& b) {
    return KitRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

// The bounding box of both.
inline KitRect Union(const KitRect& a, const KitRect& b) {
    return KitRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

#endif
