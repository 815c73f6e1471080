// The drawing room: the rasterisers, pictures, glyphs and pixel maths. It
// calls nothing above it (no frame, no backend); of the core it takes only
// the handles its pictures are and the text encodings. What to draw comes
// in checked, and each rasteriser draws inside any clip rectangle
// exactly the pixels the whole operation sets there, so that part of a
// frame can be drawn again on its own. The frame's entry points
// (kit/frame/) record calls and replay them through these.
#ifndef VELMORA_KIT_DRAW_RASTER_H
#define VELMORA_KIT_DRAW_RASTER_H

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

struct Picture;
struct Surface;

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

// Each fills `bounds` and returns false when the operation would draw
// nothing on a target of that size.
bool ImageBounds(const Picture& picture, const ImageArgs& args, int width, int height,
                 KitRect* bounds);
bool LineBounds(const LineArgs& args, int width, int height, KitRect* bounds);

// The characters of `length` bytes at (x, y) that reach into the target:
// all of `args` but its pixel, and their first byte in `*first`. Those left
// of the target still move the pen.
bool TextBounds(int x, int y, const unsigned char* bytes, size_t length, int width, int height,
                TextArgs* args, const unsigned char** first, KitRect* bounds);

void RasterClear(Surface& target, const KitRect& area);
void RasterImage(Surface& target, const KitRect& clip, const Picture& picture,
                 const ImageArgs& args);
void RasterText(Surface& target, const KitRect& clip, const TextArgs& args,
                const unsigned char* bytes);
void RasterLine(Surface& target, const KitRect& clip, const LineArgs& args);

#endif
