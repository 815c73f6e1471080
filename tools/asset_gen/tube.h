// Paints a stroke shape as glossy tubes with an outline, a solid drop
// shadow and a soft glow: the look of every word in the game.
#ifndef VELMORA_ASSET_GEN_TUBE_H
#define VELMORA_ASSET_GEN_TUBE_H

#include "tools/asset_gen/canvas.h"
#include "tools/asset_gen/stroke_shape.h"

struct TubeStyle {
    Rgba fillTop;
    Rgba fillMiddle;
    Rgba fillBottom;
    double fillFromY;  // where the fill is fillTop ...
    double fillToY;    // ... and fillBottom
    Rgba outline;
    double outlineWidth;
    Rgba shadowNear;
    Rgba shadowFar;
    Vec2 shadowStep;  // one pixel of shadow depth
    double shadowDepth;
    Rgba glow;
    double glowRadius;
};

void PaintTubes(Canvas& canvas, const StrokeShape& shape, const TubeStyle& style);

#endif
