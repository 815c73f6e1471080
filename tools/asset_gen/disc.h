// Round playing pieces: a bevelled rim, a pressed ring and an optional
// raised emblem, lit like the letters.
#ifndef VELMORA_ASSET_GEN_DISC_H
#define VELMORA_ASSET_GEN_DISC_H

#include "tools/asset_gen/canvas.h"
#include "tools/asset_gen/geometry.h"

enum class Emblem { kNone, kStar, kHeart, kDiamond, kRing, kDot };

struct DiscLook {
    Rgba base;
    Rgba emblemColour;
    Emblem emblem;
};

void PaintDisc(Canvas& canvas, Vec2 centre, double radius, const DiscLook& look);

#endif
