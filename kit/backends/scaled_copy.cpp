#include "kit/backends/scaled_copy.h"

#include "kit/draw/rect.h"

#include <algorithm>
#include <cstring>

namespace {

// The window's coordinate range covered by frame coordinates from..to on
// an axis, clipped to 0..limit.
void Span(int from, int to, int offset, int scale, int limit, int* first, int* last) {
    *first = std::max(offset + from * scale, 0);
    *last = std::min(offset + to * scale, limit);
}

}  // namespace

KitRect ScaledCopy(const uint32_t* frame, int width, int height, const KitRect& rect,
                   const PictureLayout& layout, const WindowPixels& window, uint32_t setBits) {
    const KitRect part = Intersection(rect, KitRect{0, 0, width, height});
    const int scale = layout.scale;
    KitRect out{};
    if (IsEmpty(part) || scale < 1) return out;
    Span(part.left, part.right, layout.x, scale, window.width, &out.left, &out.right);
    Span(part.top, part.bottom, layout.y, scale, window.height, &out.top, &out.bottom);
    if (IsEmpty(out)) return KitRect{};
    const size_t rowBytes = static_cast<size_t>(out.right - out.left) * 4;
    // Each frame row is widened once into the first window row it covers;
    // the other rows of its block are copies of that one.
    const uint32_t* widened = nullptr;
    int widenedFrom = -1;
    for (int y = out.top; y < out.bottom; ++y) {
        uint32_t* to = window.pixels + static_cast<size_t>(y) * window.pitch + out.left;
        const int sourceY = (y - layout.y) / scale;
        if (sourceY == widenedFrom) {
            std::memcpy(to, widened, rowBytes);
            continue;
        }
        const uint32_t* from = frame + static_cast<size_t>(sourceY) * width;
        if (scale == 1 && setBits == 0) {
            std::memcpy(to, from + (out.left - layout.x), rowBytes);
        } else {
            int x = out.left;
            int sourceX = (x - layout.x) / scale;
            // The first block may be cut on the left.
            int left = scale - (x - layout.x) % scale;
            while (x < out.right) {
                const uint32_t pixel = from[sourceX] | setBits;
                const int run = std::min(left, out.right - x);
                std::fill(to + (x - out.left), to + (x - out.left) + run, pixel);
                x += run;
                ++sourceX;
                left = scale;
            }
        }
        widened = to;
        widenedFrom = sourceY;
    }
    return out;
}
