#include "kit/frame/frame_damage.h"

#include <algorithm>

namespace {

bool TouchOrOverlap(const KitRect& a, const KitRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

KitRect Union(const KitRect& a, const KitRect& b) {
    return KitRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

}  // namespace

void Damage::Add(const KitRect& rect) {
    if (IsEmpty(rect)) return;
    KitRect grown = rect;
    // A merge may make the rectangle reach others it did not before.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < count; ++i) {
            if (!TouchOrOverlap(rects[i], grown)) continue;
            grown = Union(grown, rects[i]);
            rects[i] = rects[--count];
            merged = true;
            break;
        }
    }
    if (count == kMaxDamageRects) {
        for (int i = 0; i < count; ++i) grown = Union(grown, rects[i]);
        count = 0;
    }
    rects[count++] = grown;
}
