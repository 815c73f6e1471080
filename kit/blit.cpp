// Pictures onto the draw target: a direct copy when neither scaled nor
// turned, nearest-neighbour inverse mapping otherwise.
#include "platform/platform.h"

#include "kit/kit_state.h"
#include "kit/picture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

enum class Mode { Opaque, ColourKey, Blend };

constexpr uint32_t kRgb = 0xFFFFFFu;

struct Placement {
    int x;
    int y;
    double scale;
    double angle;
    bool mirror;
};

uint32_t Mix(uint32_t src, uint32_t dst, uint32_t alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = src >> shift & 0xFFu;
        const uint32_t d = dst >> shift & 0xFFu;
        out |= (s * alpha + d * (255 - alpha) + 127) / 255 << shift;
    }
    return out;
}

// The target's top byte is always left 0.
template <Mode kMode>
inline void Put(uint32_t* dst, uint32_t src) {
    if (kMode == Mode::Opaque) {
        *dst = src & kRgb;
    } else if (kMode == Mode::ColourKey) {
        if (src & kRgb) *dst = src & kRgb;
    } else {
        const uint32_t alpha = src >> 24;
        if (alpha == 0xFFu)
            *dst = src & kRgb;
        else if (alpha != 0)
            *dst = Mix(src, *dst, alpha);
    }
}

// step -1 walks a mirrored row from its right end. Precomputed opaque and
// transparent runs of a picture row would replace this loop.
template <Mode kMode>
void PutRow(const uint32_t* src, int step, uint32_t* dst, int count) {
    for (int i = 0; i < count; ++i) Put<kMode>(dst + i, src[static_cast<ptrdiff_t>(i) * step]);
}

// The left column of a side of n pixels centred on c; x - n/2 for both odd
// and even n. 64-bit so that no int coordinate can overflow.
int64_t Start(int c, int n) { return int64_t{c} - n / 2; }

template <Mode kMode>
void CopyDirect(const Surface& image, Surface* target, const Placement& at) {
    const int64_t left = Start(at.x, image.width);
    const int64_t top = Start(at.y, image.height);
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t x1 = std::min<int64_t>(left + image.width, target->width);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t y1 = std::min<int64_t>(top + image.height, target->height);
    if (x0 >= x1 || y0 >= y1) return;
    const int count = static_cast<int>(x1 - x0);
    const int first = static_cast<int>(x0 - left);
    for (int64_t y = y0; y < y1; ++y) {
        const uint32_t* row = image.Row(static_cast<int>(y - top));
        const uint32_t* src = at.mirror ? row + (image.width - 1 - first) : row + first;
        PutRow<kMode>(src, at.mirror ? -1 : 1, target->Row(static_cast<int>(y)) + x0, count);
    }
}

// Maps each target pixel centre in the turned bounding box back into the
// picture. The mirror applies to the picture before it turns; a positive
// angle turns clockwise on screen.
template <Mode kMode>
void DrawTransformed(const Surface& image, Surface* target, const Placement& at) {
    if (!(at.scale > 0) || !std::isfinite(at.scale) || !std::isfinite(at.angle)) return;
    const double cosine = std::cos(at.angle);
    const double sine = std::sin(at.angle);
    const double width = image.width;
    const double height = image.height;
    // The centre the direct copy implies, so that both paths agree.
    const double centreX = static_cast<double>(Start(at.x, image.width)) + width / 2;
    const double centreY = static_cast<double>(Start(at.y, image.height)) + height / 2;
    const double halfX = at.scale * (std::fabs(cosine) * width + std::fabs(sine) * height) / 2;
    const double halfY = at.scale * (std::fabs(sine) * width + std::fabs(cosine) * height) / 2;
    // Clamped while still double: the box may reach far past any int.
    const double left = std::max(0.0, std::floor(centreX - halfX));
    const double right = std::min(static_cast<double>(target->width), std::ceil(centreX + halfX));
    const double top = std::max(0.0, std::floor(centreY - halfY));
    const double bottom =
        std::min(static_cast<double>(target->height), std::ceil(centreY + halfY));
    if (!(left < right) || !(top < bottom)) return;

    const double inverse = 1.0 / at.scale;
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom); ++y) {
        const double dy = y + 0.5 - centreY;
        uint32_t* out = target->Row(y);
        for (int x = static_cast<int>(left); x < static_cast<int>(right); ++x) {
            const double dx = x + 0.5 - centreX;
            const double u = (cosine * dx + sine * dy) * inverse;
            const double v = (cosine * dy - sine * dx) * inverse;
            const double sx = width / 2 + (at.mirror ? -u : u);
            const double sy = height / 2 + v;
            // Also false for NaN, so nothing unconvertible reaches the casts.
            if (!(sx >= 0 && sx < width && sy >= 0 && sy < height)) continue;
            Put<kMode>(out + x, image.Row(static_cast<int>(sy))[static_cast<int>(sx)]);
        }
    }
}

template <Mode kMode>
void Draw(const Surface& image, Surface* target, const Placement& at) {
    if (at.scale == 1.0 && at.angle == 0.0)
        CopyDirect<kMode>(image, target, at);
    else
        DrawTransformed<kMode>(image, target, at);
}

}  // namespace

int DrawImageRotated(int x, int y, double scale, double angle, int handle, int transparent,
                     int mirror) {
    Surface* target = KitDrawTarget();
    if (!target) return -1;
    const Picture* picture = HandleGet<Picture>(handle);
    if (!picture) return -1;
    const Surface& image = picture->image;
    if (image.width <= 0 || image.height <= 0) return 0;
    const Placement at{x, y, scale, angle, mirror != 0};
    if (!transparent)
        Draw<Mode::Opaque>(image, target, at);
    else if (picture->hasAlpha)
        Draw<Mode::Blend>(image, target, at);
    else
        Draw<Mode::ColourKey>(image, target, at);
    return 0;
}
