/*
 * Draws the menu words and the arrow-shaped marker and saves each as a picture. A word is measured
 * first, because its width sets the canvas; its strokes then go into one shape that is painted as
 * shaded tubes. The marker skips strokes: three passes over one polygon's distance field paint
 * glow, dark rim and lit face from back to front, so their order matters.
 */
#include "tools/asset_gen/det_math.h"
#include "tools/asset_gen/lettering.h"
#include "tools/asset_gen/pictures.h"
#include "tools/asset_gen/shading.h"
#include "tools/asset_gen/tube.h"

#include <cmath>
#include <vector>

namespace {

constexpr LetterSize kWordSize{36.0, 24.0, 5.0};
constexpr double kWordPen = 5.0;
constexpr int kWordMargin = 10;

// top and bottom are canvas heights between which the fill runs from white to blue, so they have
// to follow the word's baseline.
TubeStyle CoolStyle(double top, double bottom) {
    TubeStyle style{};
    style.fillTop = RgbBytes(255, 255, 255);
    style.fillMiddle = RgbBytes(160, 228, 255);
    style.fillBottom = RgbBytes(50, 130, 255);
    style.fillFromY = top;
    style.fillToY = bottom;
    style.outline = RgbBytes(10, 20, 64);
    style.outlineWidth = 2.0;
    style.shadowNear = RgbBytes(36, 70, 170);
    style.shadowFar = RgbBytes(16, 26, 84);
    style.shadowStep = {0.45, 0.9};
    style.shadowDepth = 3.0;
    style.glow = RgbBytes(60, 120, 255, 0.32);
    style.glowRadius = 6.0;
    return style;
}

// Height of the marker's bevel, from its distance field.
double MarkerHeight(const std::vector<Vec2>& arrow, Vec2 p) {
    // Rises one pixel per pixel inward from the face's edge, 1.5 outside the polygon, and is flat
    // from 3 pixels in; only that rim catches slanted light.
    return Clamp(-(PolygonDistance(p, arrow) - 1.5), 0.0, 3.0);
}

}  // namespace

bool MakeMenuWord(const std::string& path, const char* word) {
    const double width = WordWidth(word, kWordPen, kWordSize);
    // Rounded up before the margins are added, so a fractional width never eats into them.
    const int canvasWidth = static_cast<int>(std::ceil(width)) + 2 * kWordMargin;
    const int canvasHeight = static_cast<int>(kWordSize.cap) + 2 * kWordMargin + 3;
    const double baseline = kWordMargin + kWordSize.cap;
    StrokeShape shape(kWordPen);
    // The shadow steps right and down, hence the shift one pixel left here and the three extra
    // rows in the height.
    AddWord(shape, word, (canvasWidth - width) / 2.0 - 1.0, baseline, kWordSize);
    Canvas canvas(canvasWidth, canvasHeight);
    PaintTubes(canvas, shape, CoolStyle(baseline - kWordSize.cap, baseline));
    return canvas.Save(path, true);
}

bool MakeMarker(const std::string& path) {
    const std::vector<Vec2> arrow{{14, 7},  {26, 7}, {26, 19}, {33, 19},
                                  {20, 33}, {7, 19}, {14, 19}};
    Canvas canvas(40, 40);
    canvas.Paint([&](double x, double y, double* coverage) {
        const double d = PolygonDistance({x, y}, arrow) - 1.5;
        // Full out to 3 pixels from the polygon, where the rim ends, and gone at 5.5, inside the 7
        // pixels the arrow leaves at the canvas edge.
        const double t = Clamp(1.0 - (d - 1.5) / 2.5, 0.0, 1.0);
        *coverage = t * t;
        return RgbBytes(80, 160, 255, 0.45);
    });
    canvas.Paint([&](double x, double y, double* coverage) {
        *coverage = Clamp(0.5 - (PolygonDistance({x, y}, arrow) - 3.0), 0.0, 1.0);
        return RgbBytes(10, 20, 64);
    });
    canvas.Paint([&](double x, double y, double* coverage) {
        const Vec2 p{x, y};
        *coverage = Clamp(0.5 - (PolygonDistance(p, arrow) - 1.5), 0.0, 1.0);
        const double e = 0.5;
        // Central differences over one pixel give the slope; the normal leans against it, so the
        // left and upper bevels turn towards the lamp.
        const double dx = MarkerHeight(arrow, p + Vec2{e, 0}) - MarkerHeight(arrow, p - Vec2{e, 0});
        const double dy = MarkerHeight(arrow, p + Vec2{0, e}) - MarkerHeight(arrow, p - Vec2{0, e});
        const Normal n = Normalized({-dx / (2 * e), -dy / (2 * e), 1.0});
        const double t = Clamp((y - 7.0) / 26.0, 0.0, 1.0);
        const Rgba base = t < 0.5 ? Mix(RgbBytes(255, 255, 255), RgbBytes(160, 228, 255), t * 2)
                                  : Mix(RgbBytes(160, 228, 255), RgbBytes(50, 130, 255), t * 2 - 1);
        return Lit(base, n, 20.0, 0.6);
    });
    return canvas.Save(path, true);
}
