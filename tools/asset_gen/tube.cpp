/*
 * Paints in passes from back to front: glow, shadow, outline, fill. Each pass gives the canvas a
 * function that turns a point into a colour and a coverage, worked out from the point's distance
 * to the nearest stroke. The order matters, as each pass covers part of the one before.
 */
#include "tools/asset_gen/tube.h"

#include "tools/asset_gen/det_math.h"
#include "tools/asset_gen/shading.h"

#include <cmath>

namespace {

// The edge is a ramp one pixel wide: distance -0.5 or less is full, 0 is half, 0.5 or more is
// nothing.
double Coverage(double distance) { return Clamp(0.5 - distance, 0.0, 1.0); }

Rgba FillAt(const TubeStyle& style, double y) {
    // fillFromY and fillToY must differ, since their distance divides.
    const double t = Clamp((y - style.fillFromY) / (style.fillToY - style.fillFromY), 0.0, 1.0);
    if (t < 0.5) return Mix(style.fillTop, style.fillMiddle, t * 2.0);
    return Mix(style.fillMiddle, style.fillBottom, t * 2.0 - 1.0);
}

void PaintGlow(Canvas& canvas, const StrokeShape& shape, const TubeStyle& style) {
    canvas.Paint([&](double x, double y, double* coverage) {
        const double d = shape.Nearest({x, y}, true).distance - style.outlineWidth;
        // Full at the outline's edge and zero at glowRadius; halfway out t is 0.5, and squared it
        // covers 0.25.
        const double t = Clamp(1.0 - d / style.glowRadius, 0.0, 1.0);
        *coverage = t * t;
        return style.glow;
    });
}

void PaintShadow(Canvas& canvas, const StrokeShape& shape, const TubeStyle& style) {
    // Back to front in half-pixel layers, so the depth reads as solid.
    for (double depth = style.shadowDepth; depth > 0.0; depth -= 0.5) {
        const Rgba colour = Mix(style.shadowNear, style.shadowFar, depth / style.shadowDepth);
        canvas.Paint([&](double x, double y, double* coverage) {
            // Moving the point back by the offset has the same effect as moving the shape forward.
            const Vec2 p = Vec2{x, y} - style.shadowStep * depth;
            *coverage = Coverage(shape.Nearest(p, true).distance - style.outlineWidth);
            return colour;
        });
    }
}

void PaintFill(Canvas& canvas, const StrokeShape& shape, const TubeStyle& style) {
    canvas.Paint([&](double x, double y, double* coverage) {
        const StrokeHit hit = shape.Nearest({x, y}, false);
        *coverage = Coverage(hit.distance);
        // Points outside the stroke need no lighting and leave before the division below.
        if (*coverage <= 0.0) return Rgba{0, 0, 0, 0};
        const Vec2 off = (Vec2{x, y} - hit.centre) * (1.0 / hit.halfWidth);
        // Points on the soft edge can lie just beyond the half width; without the clamp the square
        // root would get a negative number.
        const double r2 = Clamp(Dot(off, off), 0.0, 1.0);
        // A slightly flattened tube: brighter faces, darker rims.
        const Normal n = Normalized({off.x * 0.85, off.y * 0.85, std::sqrt(1.0 - r2)});
        return Lit(FillAt(style, y), n, 24.0, 0.75);
    });
}

}  // namespace

void PaintTubes(Canvas& canvas, const StrokeShape& shape, const TubeStyle& style) {
    if (style.glowRadius > 0.0) PaintGlow(canvas, shape, style);
    if (style.shadowDepth > 0.0) PaintShadow(canvas, shape, style);
    canvas.Paint([&](double x, double y, double* coverage) {
        *coverage = Coverage(shape.Nearest({x, y}, true).distance - style.outlineWidth);
        return style.outline;
    });
    PaintFill(canvas, shape, style);
}
