// A drawing operation as a frame keeps it: what was asked, already checked,
// and the part of the target it can change. The rasterisers draw one inside
// any clip rectangle, and inside it exactly the pixels the whole operation
// sets there, so that part of a frame can be drawn again on its own.
#ifndef VELMORA_KIT_FRAME_FRAME_OPS_H
#define VELMORA_KIT_FRAME_FRAME_OPS_H

#include "platform/platform.h"

#include <algorithm>
#include <cstdint>

struct Picture;
struct Surface;

enum class OpKind : uint8_t { Clear, Image, Text, Line };

struct ImageArgs {
    int x;
    int y;
    double scale;
    double angle;
    int handle;
    uint64_t serial;  // the picture's, which no later picture repeats
    bool transparent;
    bool mirror;
};

// Only the characters that show: x is where the first of them starts.
struct TextArgs {
    int x;
    int y;
    uint32_t pixel;
    uint32_t offset;  // into the frame's text bytes
    uint32_t length;
};

struct LineArgs {
    int x1;
    int y1;
    int x2;
    int y2;
    uint32_t pixel;
    int thickness;  // at least 1
};

struct FrameOp {
    OpKind kind;
    KitRect bounds;  // inside the target and never empty
    union {
        ImageArgs image;
        TextArgs text;
        LineArgs line;
    };
};

inline bool Overlaps(const KitRect& a, const KitRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline bool IsEmpty(const KitRect& r) { return r.left >= r.right || r.top >= r.bottom; }

inline KitRect Intersection(const KitRect& a, const KitRect& b) {
    return KitRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}

// Each fills `bounds` and returns false when the operation would draw
// nothing on a target of that size.
bool ImageBounds(const Picture& picture, const ImageArgs& args, int width, int height,
                 KitRect* bounds);
bool LineBounds(const LineArgs& args, int width, int height, KitRect* bounds);

void RasterClear(Surface& target, const KitRect& area);
void RasterImage(Surface& target, const KitRect& clip, const Picture& picture,
                 const ImageArgs& args);
void RasterText(Surface& target, const KitRect& clip, const TextArgs& args,
                const unsigned char* bytes);
void RasterLine(Surface& target, const KitRect& clip, const LineArgs& args);

#endif
