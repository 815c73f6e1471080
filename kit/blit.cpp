// Pictures onto the draw target: a direct copy when neither scaled nor
// turned (by the picture's runs when it is transparent and not mirrored),
// nearest-neighbour inverse mapping otherwise.
#include "platform/platform.h"

#include "kit/kit_state.h"
#include "kit/picture.h"
#include "kit/pixel_mix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

enum class Mode { Opaque, ColourKey, Blend };

constexpr uint32_t kRgb = kRgbMask;

struct Placement {
    int x;
    int y;
    double scale;
    double angle;
    bool mirror;
};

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
            *dst = MixPixel(src, *dst, alpha);
    }
}

// step -1 walks a mirrored row from its right end.
template <Mode kMode>
void PutRow(const uint32_t* src, int step, uint32_t* dst, int count) {
    for (int i = 0; i < count; ++i) Put<kMode>(dst + i, src[static_cast<ptrdiff_t>(i) * step]);
}

// The left column of a side of n pixels centred on c; x - n/2 for both odd
// and even n. 64-bit so that no int coordinate can overflow.
int64_t Start(int c, int n) { return int64_t{c} - n / 2; }

// Where an unscaled, unturned picture lands: target rows [y0, y1) show
// picture rows from y0 - top, and `count` columns from x0 show picture
// columns from `first` (counted from the right end when mirrored).
struct DirectArea {
    int64_t top;
    int x0;
    int y0;
    int y1;
    int first;
    int count;
};

bool FindDirectArea(const Surface& image, const Surface& target, const Placement& at,
                    DirectArea* area) {
    const int64_t left = Start(at.x, image.width);
    const int64_t top = Start(at.y, image.height);
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t x1 = std::min<int64_t>(left + image.width, target.width);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t y1 = std::min<int64_t>(top + image.height, target.height);
    if (x0 >= x1 || y0 >= y1) return false;
    *area = DirectArea{top,
                       static_cast<int>(x0),
                       static_cast<int>(y0),
                       static_cast<int>(y1),
                       static_cast<int>(x0 - left),
                       static_cast<int>(x1 - x0)};
    return true;
}

template <Mode kMode>
void CopyDirect(const Surface& image, Surface* target, const Placement& at) {
    DirectArea area{};
    if (!FindDirectArea(image, *target, at, &area)) return;
    for (int y = area.y0; y < area.y1; ++y) {
        const uint32_t* row = image.Row(static_cast<int>(y - area.top));
        const uint32_t* src = at.mirror ? row + (image.width - 1 - area.first) : row + area.first;
        if (kMode == Mode::Opaque && !at.mirror)
            CopyRgbRow(src, target->Row(y) + area.x0, area.count);
        else
            PutRow<kMode>(src, at.mirror ? -1 : 1, target->Row(y) + area.x0, area.count);
    }
}

// A transparent draw by the picture's runs: holes cost nothing, and copied
// stretches need no test per pixel. The same pixels as CopyDirect.
void CopyRuns(const Picture& picture, Surface* target, const Placement& at) {
    const Surface& image = picture.image;
    DirectArea area{};
    if (!FindDirectArea(image, *target, at, &area)) return;
    const int end = area.first + area.count;
    for (int y = area.y0; y < area.y1; ++y) {
        const int row = static_cast<int>(y - area.top);
        const uint32_t* src = image.Row(row);
        // Picture column c lands at out[c - first].
        uint32_t* out = target->Row(y) + area.x0;
        const uint32_t* bounds = picture.rowRuns.data() + row;
        const PictureRun* run = picture.runs.data() + bounds[0];
        const PictureRun* last = picture.runs.data() + bounds[1];
        for (; run != last && run->start < end; ++run) {
            const int from = std::max(run->start, area.first);
            const int to = std::min(run->start + run->length, end);
            if (from >= to) continue;
            uint32_t* dst = out + (from - area.first);
            if (run->blend)
                BlendRow(src + from, dst, to - from);
            else
                CopyRgbRow(src + from, dst, to - from);
        }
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
    if (transparent && !at.mirror && scale == 1.0 && angle == 0.0 && HasPictureRuns(*picture))
        CopyRuns(*picture, target, at);
    else if (!transparent)
        Draw<Mode::Opaque>(image, target, at);
    else if (picture->hasAlpha)
        Draw<Mode::Blend>(image, target, at);
    else
        Draw<Mode::ColourKey>(image, target, at);
    return 0;
}
