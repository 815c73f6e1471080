// Letters and marks built from round-ended pen strokes: lines and arcs of
// circles, each with a half width. Pieces are round discs that share the
// strokes' outline and shadow but are painted separately.
#ifndef VELMORA_ASSET_GEN_STROKE_SHAPE_H
#define VELMORA_ASSET_GEN_STROKE_SHAPE_H

#include "tools/asset_gen/geometry.h"

#include <vector>

struct StrokeHit {
    double distance;  // to the stroke's edge, negative inside
    Vec2 centre;      // nearest point of the pen's path
    double halfWidth;
};

struct Piece {
    Vec2 centre;
    double radius;
    int colour;
};

class StrokeShape {
public:
    explicit StrokeShape(double halfWidth) : halfWidth_(halfWidth) {}
    double HalfWidth() const { return halfWidth_; }
    void Line(Vec2 a, Vec2 b);
    // Counter-clockwise on screen from startDeg through sweepDeg.
    void Arc(Vec2 centre, double radius, double startDeg, double sweepDeg);
    void Ring(Vec2 centre, double radius);
    void AddPiece(Vec2 centre, double radius, int colour);
    const std::vector<Piece>& Pieces() const { return pieces_; }
    // Nearest stroke, optionally counting pieces as filled discs.
    StrokeHit Nearest(Vec2 p, bool withPieces) const;

private:
    struct Part {
        bool arc;
        Vec2 a;  // line start, or arc centre
        Vec2 b;  // line end
        double radius;
        Vec2 from;  // arc's first and last direction, y up
        Vec2 to;
    };
    double halfWidth_;
    std::vector<Part> parts_;
    std::vector<Piece> pieces_;
};

#endif
