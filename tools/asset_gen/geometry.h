// Points and distances for shapes drawn as distance fields.
#ifndef VELMORA_ASSET_GEN_GEOMETRY_H
#define VELMORA_ASSET_GEN_GEOMETRY_H

#include <vector>

struct Vec2 {
    double x;
    double y;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
inline double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
double Length(Vec2 v);

Vec2 ClosestOnSegment(Vec2 p, Vec2 a, Vec2 b);

// Point on a circle at a compass-free angle: 0 degrees is right, 90 is up
// (screen y grows downwards).
Vec2 OnCircle(Vec2 centre, double radius, double degrees);

// Signed distance to a polygon, negative inside.
double PolygonDistance(Vec2 p, const std::vector<Vec2>& corners);

// Corners of a star with the first point straight up.
std::vector<Vec2> StarCorners(Vec2 centre, double outer, double inner, int points);

#endif
