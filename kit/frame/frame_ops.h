// A drawing operation as a frame keeps it: what was asked, already checked,
// and the part of the target it can change.
#ifndef VELMORA_KIT_FRAME_FRAME_OPS_H
#define VELMORA_KIT_FRAME_FRAME_OPS_H

#include "kit/draw/raster.h"
#include "kit/draw/rect.h"

#include <cstdint>

enum class OpKind : uint8_t { Clear, Image, Text, Line };

struct FrameOp {
    OpKind kind;
    KitRect bounds;  // inside the target and never empty
    union {
        ImageArgs image;
        TextArgs text;
        LineArgs line;
    };
};

#endif
