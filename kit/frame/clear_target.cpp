// ClearTarget: cut to the target and recorded; kit/draw/clear_raster.cpp
// clears it.
#include "platform/platform.h"

#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"

int ClearTarget(const KitRect* rect) {
    Surface* target = KitDrawTarget();
    if (!target) return -1;
    FrameOp op{};
    op.kind = OpKind::Clear;
    op.bounds = KitRect{0, 0, target->width, target->height};
    if (rect) op.bounds = Intersection(op.bounds, *rect);
    if (!IsEmpty(op.bounds)) FrameRecord(op, nullptr);
    return 0;
}
