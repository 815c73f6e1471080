/*
 * Draws a round piece by treating it as a height field and lighting the slopes. PaintDisc gathers
 * the shape into a Disc, then for each covered pixel averages a grid of Shade samples. Shade gets
 * the surface normal from differences of Height, and both Height and the colour mix use
 * EmblemShare, so the raised relief and its tint share one outline. The corners must be in place
 * before painting starts, because EmblemDistance reads them for every sample.
 */
#include "tools/asset_gen/disc.h"

#include "tools/asset_gen/det_math.h"
#include "tools/asset_gen/shading.h"

#include <cmath>
#include <vector>

namespace {

struct Disc {
    Vec2 centre;
    double radius;
    Emblem emblem;
    std::vector<Vec2> corners;  // star or diamond
};

// Signed distance to the emblem in pixels, negative inside.
double EmblemDistance(const Disc& d, Vec2 p) {
    const double r = d.radius;
    const Vec2 c = d.centre;
    switch (d.emblem) {
        case Emblem::kStar:
        case Emblem::kDiamond: return PolygonDistance(p, d.corners);
        // Two circles and a downward triangle; the smallest of their distances gives the union.
        case Emblem::kHeart: {
            const double left = Length(p - Vec2{c.x - 0.16 * r, c.y - 0.1 * r}) - 0.19 * r;
            const double right = Length(p - Vec2{c.x + 0.16 * r, c.y - 0.1 * r}) - 0.19 * r;
            const double tip = PolygonDistance(p, {{c.x - 0.335 * r, c.y - 0.04 * r},
                                                   {c.x + 0.335 * r, c.y - 0.04 * r},
                                                   {c.x, c.y + 0.36 * r}});
            return std::fmin(std::fmin(left, right), tip);
        }
        // A band 0.07 r either side of 0.3 r, so it covers 0.23 r to 0.37 r.
        case Emblem::kRing: return std::fabs(Length(p - c) - 0.3 * r) - 0.07 * r;
        case Emblem::kDot: return Length(p - c) - 0.17 * r;
        case Emblem::kNone: break;
    }
    // Far outside everything, so EmblemShare becomes 0 and neither height nor colour changes.
    return 1e30;
}

double EmblemShare(const Disc& d, Vec2 p) { return SmoothStep(0.8, -0.8, EmblemDistance(d, p)); }

// Height of the piece's surface in pixels.
double Height(const Disc& d, Vec2 p) {
    const double u = Length(p - d.centre) / d.radius;
    const double rim = 0.8;
    // The face bulges a little so the lamp leaves a soft gradient on it.
    double h = 0.2 + 0.06 * (1.0 - u * u);
    if (u > rim) {
        const double s = Clamp((u - rim) / (1.0 - rim), 0.0, 1.0);
        // Starts at the face's own height at u = 0.8, so there is no step, and follows a quarter
        // ellipse down to 0 at the edge.
        h = (0.2 + 0.06 * (1.0 - rim * rim)) * std::sqrt(1.0 - s * s);
    }
    const double g = (u - 0.62) / 0.09;
    // The groove runs from u = 0.53 to 0.71; squaring the falloff makes its slope zero at both
    // ends, so no crease shows.
    if (g > -1.0 && g < 1.0) h -= 0.05 * (1.0 - g * g) * (1.0 - g * g);
    return h * d.radius + 0.06 * d.radius * EmblemShare(d, p);
}

constexpr int kSamples = 4;

Rgba Shade(const Disc& d, const DiscLook& look, Vec2 p) {
    const double r = Length(p - d.centre);
    // At the very edge the slope is taken just within the rim.
    const double inner = d.radius - 0.6;
    // The 0.6 inset exceeds the 0.35 sampling step, so the height samples stay inside the disc,
    // short of where the rim turns vertical.
    const Vec2 q = r > inner ? d.centre + (p - d.centre) * (inner / r) : p;
    const double e = 0.35;
    const double dx = Height(d, q + Vec2{e, 0}) - Height(d, q - Vec2{e, 0});
    const double dy = Height(d, q + Vec2{0, e}) - Height(d, q - Vec2{0, e});
    const Normal n = Normalized({-dx / (2 * e), -dy / (2 * e), 1.0});
    const Rgba colour = Mix(look.base, look.emblemColour, EmblemShare(d, q));
    return Lit(colour, n, 28.0, 0.55);
}

}  // namespace

void PaintDisc(Canvas& canvas, Vec2 centre, double radius, const DiscLook& look) {
    Disc d{centre, radius, look.emblem, {}};
    if (look.emblem == Emblem::kStar)
        d.corners = StarCorners(centre, 0.44 * radius, 0.19 * radius, 5);
    if (look.emblem == Emblem::kDiamond) {
        d.corners = {{centre.x, centre.y - 0.42 * radius},
                     {centre.x + 0.3 * radius, centre.y},
                     {centre.x, centre.y + 0.42 * radius},
                     {centre.x - 0.3 * radius, centre.y}};
    }
    canvas.Paint([&](double x, double y, double* coverage) {
        *coverage = Clamp(radius - Length(Vec2{x, y} - centre) + 0.5, 0.0, 1.0);
        if (*coverage <= 0.0) return Rgba{0, 0, 0, 0};
        // The pressed ring is thinner than a pixel on a small piece, so each
        // pixel averages a few samples.
        Rgba sum{0, 0, 0, 0};
        for (int sy = 0; sy < kSamples; ++sy) {
            for (int sx = 0; sx < kSamples; ++sx) {
                // With four samples a side the offsets are -0.375, -0.125, 0.125 and 0.375 around
                // (x, y).
                const Vec2 p{x + (sx + 0.5) / kSamples - 0.5, y + (sy + 0.5) / kSamples - 0.5};
                const Rgba c = Shade(d, look, p);
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1.0};
            }
        }
        const double n = kSamples * kSamples;
        // Alpha stays 1 because the soft edge is carried by coverage alone.
        return Rgba{sum.r / n, sum.g / n, sum.b / n, 1.0};
    });
}
