// The rasteriser every clear goes through: the game's, a list's from
// black, and the damage wiped before a replay.
#include "kit/draw/raster.h"
#include "kit/draw/rect.h"
#include "kit/draw/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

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
