/*
 * Folds each new rectangle into those it meets, so the stored ones stay apart.
 */
#include "kit/frame/frame_damage.h"

#include "kit/draw/rect.h"

void Damage::Add(const KitRect& rect) {
    if (IsEmpty(rect)) return;
    KitRect grown = rect;
    // A merge may make the rectangle reach others it did not before.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < count; ++i) {
            if (!TouchOrOverlap(rects[i], grown)) continue;
            grown = Union(grown, rects[i]);
            // The last entry fills the gap, so order is lost and the scan starts over with the
            // larger rectangle.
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
