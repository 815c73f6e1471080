/*
 * Draws the game's name as a picture and saves it. Layout runs twice, first on a scratch shape to
 * learn the width and then on the real one at its centred place. PaintTubes draws the strokes, and
 * the pieces Layout put into the shape are then painted over them as discs.
 */
#include "tools/asset_gen/disc.h"
#include "tools/asset_gen/lettering.h"
#include "tools/asset_gen/pictures.h"
#include "tools/asset_gen/tube.h"

namespace {

constexpr int kWidth = 472;
constexpr int kHeight = 132;
constexpr double kBaseline = 104.0;
constexpr LetterSize kSize{86.0, 60.0, 6.0};
constexpr double kPen = 8.5;
const char kName[] = "Velmora";

// The o is a red playing piece, so the name reads as the game.
double Layout(StrokeShape& shape, double x) {
    for (const char* c = kName; *c; ++c) {
        if (*c == 'o') {
            const double r = kSize.xHeight / 2.0;
            // The centre lies one radius above the baseline, so the piece stands on it and is as
            // tall as a small letter.
            shape.AddPiece({x + r, kBaseline - r}, r, 0);
            x += 2.0 * r;
        } else {
            x += AddLetter(shape, *c, x, kBaseline, kSize);
        }
        // No gap follows the last letter; it would count as width and push the name off centre.
        if (c[1]) x += kSize.gap;
    }
    return x;
}

}  // namespace

bool MakeTitle(const std::string& path) {
    StrokeShape measure(kPen);
    const double width = Layout(measure, 0.0);
    StrokeShape shape(kPen);
    // The shadow reaches 0.45 * 7 = 3.15 pixels to the right, and the shift of 3 to the left makes
    // up for it.
    Layout(shape, (kWidth - width) / 2.0 - 3.0);

    TubeStyle style{};
    style.fillTop = RgbBytes(255, 246, 160);
    style.fillMiddle = RgbBytes(255, 176, 40);
    style.fillBottom = RgbBytes(236, 70, 46);
    style.fillFromY = kBaseline - kSize.cap;
    style.fillToY = kBaseline;
    style.outline = RgbBytes(40, 12, 56);
    style.outlineWidth = 3.0;
    style.shadowNear = RgbBytes(132, 52, 170);
    style.shadowFar = RgbBytes(52, 18, 92);
    style.shadowStep = {0.45, 0.9};
    style.shadowDepth = 7.0;
    style.glow = RgbBytes(96, 70, 255, 0.4);
    style.glowRadius = 12.0;

    Canvas canvas(kWidth, kHeight);
    PaintTubes(canvas, shape, style);
    const DiscLook red{RgbBytes(226, 34, 48), RgbBytes(255, 214, 90), Emblem::kStar};
    for (const Piece& piece : shape.Pieces()) {
        PaintDisc(canvas, piece.centre, piece.radius, red);
    }
    return canvas.Save(path, true);
}
