// The damage set: the rectangles of the frame that must be drawn and sent
// again. Touching or overlapping rectangles are merged; past the one cap,
// kMaxDamageRects, all of them become their bounding box, so a present
// never sends more than that many.
#ifndef VELMORA_KIT_FRAME_FRAME_DAMAGE_H
#define VELMORA_KIT_FRAME_FRAME_DAMAGE_H

#include "kit/draw/rect.h"

constexpr int kMaxDamageRects = 8;

struct Damage {
    KitRect rects[kMaxDamageRects];
    int count = 0;

    void Add(const KitRect& rect);
};

#endif
