// ClearTarget, and the rasteriser every clear goes through: the game's, a
// list's from black, and the damage wiped before a replay.
#include "platform/platform.h"

#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"

#include <algorithm>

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

void RasterClear(Surface& target, const KitRect& area) {
    if (IsEmpty(area)) return;
    // Whole rows lie end to end: one fill for all of them.
    if (area.left == 0 && area.right == target.width) {
        uint32_t* start = target.Row(area.top);
        std::fill(start, start + static_cast<size_t>(area.bottom - area.top) * target.width, 0u);
        return;
    }
    for (int y = area.top; y < area.bottom; ++y)
        std::fill(target.Row(y) + area.left, target.Row(y) + area.right, 0u);
}
