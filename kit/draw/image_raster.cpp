// Pictures onto the draw target: a direct copy when neither scaled nor
// turned (by the picture's runs when it is transparent and not mirrored),
// nearest-neighbour inverse mapping otherwise.
#include "kit/draw/picture.h"
#include "kit/draw/pixel_mix.h"
#include "kit/draw/raster.h"
#include "kit/draw/rect.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

enum class Mode { Opaque, ColourKey, Blend };

constexpr uint32_t kRgb = kRgbMask;

using Placement = ImageArgs;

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

bool FindDirectArea(const Surface& image, const KitRect& clip, const Placement& at,
                    DirectArea* area) {
    const int64_t left = Start(at.x, image.width);
    const int64_t top = Start(at.y, image.height);
    const int64_t x0 = std::max<int64_t>(left, clip.left);
    const int64_t x1 = std::min<int64_t>(left + image.width, clip.right);
    const int64_t y0 = std::max<int64_t>(top, clip.top);
    const int64_t y1 = std::min<int64_t>(top + image.height, clip.bottom);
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
void CopyDirect(const Surface& image, Surface* target, const KitRect& clip, const Placement& at) {
    DirectArea area{};
    if (!FindDirectArea(image, clip, at, &area)) return;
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
void CopyRuns(const Picture& picture, Surface* target, const KitRect& clip, const Placement& at) {
    const Surface& image = picture.image;
    DirectArea area{};
    if (!FindDirectArea(image, clip, at, &area)) return;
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

// The box a scaled or turned picture covers, within `clip`; false when it
// covers nothing there or the placement is not a number.
struct TurnedBox {
    double cosine, sine;
    double centreX, centreY;
    int left, top, right, bottom;
};

bool FindTurnedBox(const Surface& image, const KitRect& clip, const Placement& at, TurnedBox* box) {
    if (!(at.scale > 0) || !std::isfinite(at.scale) || !std::isfinite(at.angle)) return false;
    box->cosine = std::cos(at.angle);
    box->sine = std::sin(at.angle);
    const double width = image.width;
    const double height = image.height;
    // The centre the direct copy implies, so that both paths agree.
    box->centreX = static_cast<double>(Start(at.x, image.width)) + width / 2;
    box->centreY = static_cast<double>(Start(at.y, image.height)) + height / 2;
    const double cosine = std::fabs(box->cosine), sine = std::fabs(box->sine);
    const double halfX = at.scale * (cosine * width + sine * height) / 2;
    const double halfY = at.scale * (sine * width + cosine * height) / 2;
    // Clamped while still double: the box may reach far past any int.
    const double left = std::max<double>(clip.left, std::floor(box->centreX - halfX));
    const double right = std::min<double>(clip.right, std::ceil(box->centreX + halfX));
    const double top = std::max<double>(clip.top, std::floor(box->centreY - halfY));
    const double bottom = std::min<double>(clip.bottom, std::ceil(box->centreY + halfY));
    if (!(left < right) || !(top < bottom)) return false;
    box->left = static_cast<int>(left);
    box->right = static_cast<int>(right);
    box->top = static_cast<int>(top);
    box->bottom = static_cast<int>(bottom);
    return true;
}

// Maps each target pixel centre in the turned bounding box back into the
// picture. The mirror applies to the picture before it turns; a positive
// angle turns clockwise on screen. Each pixel depends on its own centre
// only, so any clip gives the same pixels inside it.
template <Mode kMode>
void DrawTransformed(const Surface& image, Surface* target, const KitRect& clip,
                     const Placement& at) {
    TurnedBox box{};
    if (!FindTurnedBox(image, clip, at, &box)) return;
    const double width = image.width;
    const double height = image.height;
    const double inverse = 1.0 / at.scale;
    for (int y = box.top; y < box.bottom; ++y) {
        const double dy = y + 0.5 - box.centreY;
        uint32_t* out = target->Row(y);
        for (int x = box.left; x < box.right; ++x) {
            const double dx = x + 0.5 - box.centreX;
            const double u = (box.cosine * dx + box.sine * dy) * inverse;
            const double v = (box.cosine * dy - box.sine * dx) * inverse;
            const double sx = width / 2 + (at.mirror ? -u : u);
            const double sy = height / 2 + v;
            // Also false for NaN, so nothing unconvertible reaches the casts.
            if (!(sx >= 0 && sx < width && sy >= 0 && sy < height)) continue;
            Put<kMode>(out + x, image.Row(static_cast<int>(sy))[static_cast<int>(sx)]);
        }
    }
}

bool IsDirect(const Placement& at) { return at.scale == 1.0 && at.angle == 0.0; }

template <Mode kMode>
void Draw(const Surface& image, Surface* target, const KitRect& clip, const Placement& at) {
    if (IsDirect(at))
        CopyDirect<kMode>(image, target, clip, at);
    else
        DrawTransformed<kMode>(image, target, clip, at);
}

}  // namespace

bool ImageBounds(const Picture& picture, const ImageArgs& at, int width, int height,
                 KitRect* bounds) {
    const Surface& image = picture.image;
    if (image.width <= 0 || image.height <= 0) return false;
    const KitRect whole{0, 0, width, height};
    if (IsDirect(at)) {
        DirectArea area{};
        if (!FindDirectArea(image, whole, at, &area)) return false;
        *bounds = KitRect{area.x0, area.y0, area.x0 + area.count, area.y1};
        return true;
    }
    TurnedBox box{};
    if (!FindTurnedBox(image, whole, at, &box)) return false;
    *bounds = KitRect{box.left, box.top, box.right, box.bottom};
    return true;
}

void RasterImage(Surface& target, const KitRect& clip, const Picture& picture,
                 const ImageArgs& at) {
    const Surface& image = picture.image;
    if (image.width <= 0 || image.height <= 0) return;
    if (at.transparent && !at.mirror && IsDirect(at) && HasPictureRuns(picture))
        CopyRuns(picture, &target, clip, at);
    else if (!at.transparent)
        Draw<Mode::Opaque>(image, &target, clip, at);
    else if (picture.hasAlpha)
        Draw<Mode::Blend>(image, &target, clip, at);
    else
        Draw<Mode::ColourKey>(image, &target, clip, at);
}
