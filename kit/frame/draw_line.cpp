// DrawLineSegment: checked, bounded and recorded; kit/draw/line_raster.cpp
// draws it.
#include "platform/platform.h"

#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"

#include <algorithm>
#include <cstdint>

int DrawLineSegment(int x1, int y1, int x2, int y2, int colour, int thickness) {
    Surface* target = KitDrawTarget();
    if (!target) return -1;
    FrameOp op{};
    op.kind = OpKind::Line;
    // A thickness of 0 or less is kept as 1, and the colour loses its top byte: 0xFF102030 is
    // recorded as 0x102030.
    op.line =
        LineArgs{x1, y1, x2, y2, static_cast<uint32_t>(colour) & 0xFFFFFFu, std::max(thickness, 1)};
    // A line that LineBounds rejects is not recorded, yet the call still succeeds.
    if (LineBounds(op.line, target->width, target->height, &op.bounds)) FrameRecord(op, nullptr);
    return 0;
}
