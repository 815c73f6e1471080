/*
 * Collects paint as premultiplied doubles and turns it into bytes only on output, so overlapping
 * soft edges are not rounded layer by layer. Colours come in straight, Blend premultiplies them,
 * and Pixels divides alpha out again when it is wanted.
 */
#include "tools/asset_gen/canvas.h"

#include "kit/files/png_write.h"
#include "tools/asset_gen/det_math.h"

#include <cmath>
#include <cstdint>

// Only the colours are bytes; a is already 0..1.
Rgba RgbBytes(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

Rgba Mix(const Rgba& from, const Rgba& to, double t) {
    return {Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t),
            Lerp(from.a, to.a, t)};
}

// All zeros is fully transparent, the start Blend builds on.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      premultiplied_(static_cast<size_t>(width) * height * 4, 0.0) {}

void Canvas::Blend(int x, int y, const Rgba& c, double coverage) {
    // Shapes may run over the edge; the outside part is dropped.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const double a = Clamp(c.a * coverage, 0.0, 1.0);
    double* p = &premultiplied_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = Clamp(c.r, 0.0, 1.0) * a + p[0] * (1.0 - a);
    p[1] = Clamp(c.g, 0.0, 1.0) * a + p[1] * (1.0 - a);
    p[2] = Clamp(c.b, 0.0, 1.0) * a + p[2] * (1.0 - a);
    // Two half-covering layers on an empty pixel give alpha 0.5, then 0.75.
    p[3] = a + p[3] * (1.0 - a);
}

namespace {

uint32_t Byte(double v) {
    // Rounds to nearest: 0.5 becomes 128.
    return static_cast<uint32_t>(std::floor(Clamp(v, 0.0, 1.0) * 255.0 + 0.5));
}

}  // namespace

std::vector<uint32_t> Canvas::Pixels(bool withAlpha) const {
    std::vector<uint32_t> pixels(static_cast<size_t>(width_) * height_, 0);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const double* p = &premultiplied_[i * 4];
        const uint32_t alpha = Byte(p[3]);
        // Leaves the pixel 0 and avoids dividing by zero alpha.
        if (withAlpha && alpha == 0) continue;
        // Over black the premultiplied colour is already the answer.
        const double divisor = withAlpha ? p[3] : 1.0;
        // Stored red 0.25 at alpha 0.5 comes out as straight 0.5, byte 128.
        pixels[i] = (withAlpha ? alpha << 24 : 0xFF000000u) | Byte(p[0] / divisor) << 16 |
                    Byte(p[1] / divisor) << 8 | Byte(p[2] / divisor);
    }
    return pixels;
}

bool Canvas::Save(const std::string& path, bool withAlpha) const {
    const std::vector<uint32_t> pixels = Pixels(withAlpha);
    return WritePngFile(path.c_str(), width_, height_, pixels.data(), withAlpha);
}
