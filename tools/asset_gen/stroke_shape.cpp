/*
 * Collects pen strokes and discs and tells how far a point lies from the nearest edge. Arcs are
 * cut into pieces of at most half a turn when added, which keeps the distance query to simple side
 * tests.
 */
#include "tools/asset_gen/stroke_shape.h"

#include "tools/asset_gen/det_math.h"

namespace {

double Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

void StrokeShape::Line(Vec2 a, Vec2 b) { parts_.push_back({false, a, b, 0.0, {0, 0}, {0, 0}}); }

// A sweep of 270 from 0 is stored as 0 to 180 and 180 to 270, so Ring makes two halves. A sweep of
// zero or less adds nothing.
void StrokeShape::Arc(Vec2 centre, double radius, double startDeg, double sweepDeg) {
    // The in-sector test below holds for sweeps up to half a turn.
    while (sweepDeg > 0.0) {
        const double step = sweepDeg > 180.0 ? 180.0 : sweepDeg;
        const double endDeg = startDeg + step;
        parts_.push_back({true,
                          centre,
                          centre,
                          radius,
                          {CosDeg(startDeg), SinDeg(startDeg)},
                          {CosDeg(endDeg), SinDeg(endDeg)}});
        startDeg = endDeg;
        sweepDeg -= step;
    }
}

void StrokeShape::Ring(Vec2 centre, double radius) { Arc(centre, radius, 0.0, 360.0); }

void StrokeShape::AddPiece(Vec2 centre, double radius, int colour) {
    pieces_.push_back({centre, radius, colour});
}

StrokeHit StrokeShape::Nearest(Vec2 p, bool withPieces) const {
    // With nothing to measure, this huge distance comes back, which reads as far outside.
    StrokeHit best{1e30, p, halfWidth_};
    for (const Part& part : parts_) {
        Vec2 q;
        if (!part.arc) {
            q = ClosestOnSegment(p, part.a, part.b);
        } else {
            // Screen y runs down but arc directions have y up, so y is flipped here and flipped
            // back when q is built.
            const Vec2 v{p.x - part.a.x, part.a.y - p.y};
            const double len = Length(v);
            // Inside when v is counter-clockwise of from and to is counter-clockwise of v.
            // Elsewhere, and at the exact centre, the nearer end is used, which rounds the
            // stroke's tips.
            if (len > 0.0 && Cross(part.from, v) >= 0.0 && Cross(v, part.to) >= 0.0) {
                q = {part.a.x + v.x / len * part.radius, part.a.y - v.y / len * part.radius};
            } else {
                const Vec2 s{part.a.x + part.from.x * part.radius,
                             part.a.y - part.from.y * part.radius};
                const Vec2 e{part.a.x + part.to.x * part.radius,
                             part.a.y - part.to.y * part.radius};
                q = Length(p - s) <= Length(p - e) ? s : e;
            }
        }
        const double d = Length(p - q) - halfWidth_;
        if (d < best.distance) best = {d, q, halfWidth_};
    }
    if (withPieces) {
        for (const Piece& piece : pieces_) {
            const double d = Length(p - piece.centre) - piece.radius;
            // Only a strictly smaller distance wins, so on a tie a stroke beats a disc.
            if (d < best.distance) best = {d, piece.centre, piece.radius};
        }
    }
    return best;
}
