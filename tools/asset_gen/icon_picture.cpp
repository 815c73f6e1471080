#include "tools/asset_gen/icon_picture.h"

#include "kit/files/png_write.h"
#include "tools/asset_gen/det_math.h"
#include "tools/asset_gen/disc.h"
#include "tools/asset_gen/shading.h"

#include <cmath>

namespace {

constexpr int kCells = 4;
// Bottom row first, as the discs fell: 1 the first player, 2 the second.
// The first player's diagonal from the bottom left is the win.
constexpr int kFill[kCells][kCells] = {
    {1, 2, 2, 2},
    {1, 1, 2, 1},
    {0, 0, 1, 2},
    {0, 0, 0, 1},
};

// Every length is a share of the icon's side, so each size is drawn afresh
// rather than scaled down from the largest.
constexpr double kMargin = 0.035;
constexpr double kCorner = 0.16;
constexpr double kPadding = 0.07;
constexpr double kHoleShare = 0.42;  // hole radius per cell
constexpr double kDiscShare = 0.38;

struct Board {
    double size;
    Vec2 centre;
    double half;  // half the board's side
    double corner;
    double cell;
    double holeRadius;
    double bevel;
};

Board Layout(int size) {
    Board b{};
    b.size = size;
    b.centre = {size / 2.0, size / 2.0};
    b.half = size * (0.5 - kMargin);
    b.corner = size * kCorner;
    b.cell = (2.0 * b.half - 2.0 * size * kPadding) / kCells;
    b.holeRadius = b.cell * kHoleShare;
    // A bevel under two pixels would vanish at the smallest size.
    b.bevel = std::fmax(2.0, size * 0.03);
    return b;
}

Vec2 HoleCentre(const Board& b, int row, int column) {
    const double left = b.centre.x - b.half + b.size * kPadding;
    const double bottom = b.centre.y + b.half - b.size * kPadding;
    return {left + b.cell * (column + 0.5), bottom - b.cell * (row + 0.5)};
}

// Signed distance to the rounded square, negative inside.
double BoardDistance(const Board& b, Vec2 p) {
    const double inner = b.half - b.corner;
    const double qx = std::fabs(p.x - b.centre.x) - inner;
    const double qy = std::fabs(p.y - b.centre.y) - inner;
    const double outside = Length({std::fmax(qx, 0.0), std::fmax(qy, 0.0)});
    return outside + std::fmin(std::fmax(qx, qy), 0.0) - b.corner;
}

double HoleDistance(const Board& b, Vec2 p) {
    double best = 1e30;
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            best = std::fmin(best, Length(p - HoleCentre(b, row, column)) - b.holeRadius);
        }
    }
    return best;
}

// The face is flat; it slopes down to the outer edge and into every hole.
double BoardHeight(const Board& b, Vec2 p) {
    const double edge = Clamp(-BoardDistance(b, p) / b.bevel, 0.0, 1.0);
    const double hole = Clamp(HoleDistance(b, p) / b.bevel, 0.0, 1.0);
    return b.bevel * SmoothStep(0.0, 1.0, std::fmin(edge, hole));
}

void PaintShadow(Canvas& canvas, const Board& b) {
    const double blur = b.size * kMargin;
    const Vec2 drop{0.0, blur * 0.5};
    canvas.Paint([&](double x, double y, double* coverage) {
        const double d = BoardDistance(b, Vec2{x, y} - drop);
        const double t = Clamp(1.0 - d / blur, 0.0, 1.0);
        *coverage = t * t;
        return RgbBytes(0, 0, 20, 0.45);
    });
}

void PaintBoard(Canvas& canvas, const Board& b) {
    const Rgba face = RgbBytes(36, 92, 214);
    const Rgba pit = RgbBytes(8, 14, 44);
    canvas.Paint([&](double x, double y, double* coverage) {
        const Vec2 p{x, y};
        *coverage = Clamp(0.5 - BoardDistance(b, p), 0.0, 1.0);
        if (*coverage <= 0.0) return Rgba{0, 0, 0, 0};
        const double e = 0.5;
        const double dx = BoardHeight(b, p + Vec2{e, 0}) - BoardHeight(b, p - Vec2{e, 0});
        const double dy = BoardHeight(b, p + Vec2{0, e}) - BoardHeight(b, p - Vec2{0, e});
        const Normal n = Normalized({-dx / (2 * e), -dy / (2 * e), 1.0});
        // Down the face a little darker, so the board does not look flat.
        const double t = Clamp((y - (b.centre.y - b.half)) / (2.0 * b.half), 0.0, 1.0);
        const Rgba base = Mix(face, Mix(face, pit, 0.35), t);
        const double inHole = SmoothStep(0.5, -0.5, HoleDistance(b, p));
        return Mix(Lit(base, n, 24.0, 0.5), pit, inHole);
    });
}

}  // namespace

std::vector<uint32_t> IconPixels(int size) {
    const Board b = Layout(size);
    // The game's own two pieces, tiles 3 and 1 of the ball sheet.
    const DiscLook looks[] = {
        {RgbBytes(226, 34, 48), RgbBytes(226, 34, 48), Emblem::kNone},
        {RgbBytes(255, 204, 36), RgbBytes(255, 204, 36), Emblem::kNone},
    };
    Canvas canvas(size, size);
    PaintShadow(canvas, b);
    PaintBoard(canvas, b);
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            const int who = kFill[row][column];
            if (who == 0) continue;
            PaintDisc(canvas, HoleCentre(b, row, column), b.cell * kDiscShare, looks[who - 1]);
        }
    }
    return canvas.Pixels(true);
}

bool MakeIcon(const std::string& path, int size) {
    const std::vector<uint32_t> pixels = IconPixels(size);
    return WritePngFile(path.c_str(), size, size, pixels.data(), true);
}
