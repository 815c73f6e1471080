/*
 * Supplies the vector and distance helpers behind the drawn shapes. PolygonDistance takes its size
 * from the nearest edge through ClosestOnSegment and its sign from a crossing count, while
 * StarCorners produces a corner list that it can measure.
 */
#include "tools/asset_gen/geometry.h"

#include "tools/asset_gen/det_math.h"

#include <cmath>

double Length(Vec2 v) { return std::sqrt(Dot(v, v)); }

Vec2 ClosestOnSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double len2 = Dot(ab, ab);
    // A segment of no length would divide by zero below.
    if (len2 <= 0.0) return a;
    const double t = Clamp(Dot(p - a, ab) / len2, 0.0, 1.0);
    return a + ab * t;
}

Vec2 OnCircle(Vec2 centre, double radius, double degrees) {
    return {centre.x + radius * CosDeg(degrees), centre.y - radius * SinDeg(degrees)};
}

double PolygonDistance(Vec2 p, const std::vector<Vec2>& corners) {
    double best = 1e30;
    bool inside = false;
    const size_t n = corners.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = corners[j];
        const Vec2 b = corners[i];
        const double d = Length(p - ClosestOnSegment(p, a, b));
        if (d < best) best = d;
        // Counts edges crossed by a ray to the right. The one-sided comparison counts a shared
        // corner once and skips level edges, so the division never meets zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return inside ? -best : best;
}

std::vector<Vec2> StarCorners(Vec2 centre, double outer, double inner, int points) {
    std::vector<Vec2> corners;
    for (int i = 0; i < points * 2; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        // Five points step by 36 degrees: 90 outer, 126 inner, 162 outer.
        corners.push_back(OnCircle(centre, radius, 90.0 + 180.0 * i / points));
    }
    return corners;
}
