// Lines by Bresenham's rule, in closed form so that a line reaching far
// outside the target costs no more than the part that shows.
//
// With n = max(|dx|, |dy|) steps along the major axis, step i (0 <= i < n;
// the end point is left out) sits at major + i and minor + round(i * minor
// extent / n), a half rounding towards the end. A thick line draws at every
// step a run of `thickness` pixels across the major axis, from (t-1)/2 before
// the thin line to t/2 after it; a thickness below 1 counts as 1.
#include "platform/platform.h"

#include "kit/kit_state.h"

#include <algorithm>
#include <cstdint>

namespace {

// q = floor(a * b / d), r the rest, for b <= d < 2^62, without a wider type.
void MulDiv(uint64_t a, uint64_t b, uint64_t d, uint64_t& q, uint64_t& r) {
    q = 0;
    r = 0;
    for (int bit = 63; bit >= 0; --bit) {
        q <<= 1;
        r <<= 1;
        if (r >= d) {
            r -= d;
            q += 1;
        }
        if (a >> bit & 1) {
            r += b;
            if (r >= d) {
                r -= d;
                q += 1;
            }
        }
    }
}

// One axis of the line: where it starts, which way it goes, how far.
struct Axis {
    int64_t start;
    int step;
    int64_t extent;
    int64_t limit;  // the target's size along it
};

Axis MakeAxis(int from, int to, int limit) {
    const int64_t delta = int64_t{to} - from;
    return Axis{from, delta < 0 ? -1 : 1, delta < 0 ? -delta : delta, limit};
}

// The steps whose major coordinate lies inside the target, as [first, end).
void VisibleSteps(const Axis& major, int64_t& first, int64_t& end) {
    if (major.step > 0) {
        first = -major.start;
        end = major.limit - major.start;
    } else {
        first = major.start - major.limit + 1;
        end = major.start + 1;
    }
    first = std::max<int64_t>(first, 0);
    end = std::min<int64_t>(end, major.extent);
}

void FillRun(Surface& target, bool xMajor, int64_t majorAt, int64_t from, int64_t to,
             uint32_t pixel) {
    if (xMajor) {
        for (int64_t y = from; y < to; ++y) target.Row(static_cast<int>(y))[majorAt] = pixel;
    } else {
        uint32_t* row = target.Row(static_cast<int>(majorAt));
        std::fill(row + from, row + to, pixel);
    }
}

}  // namespace

int DrawLineSegment(int x1, int y1, int x2, int y2, int colour, int thickness) {
    Surface* target = KitDrawTarget();
    if (!target) return -1;
    const Axis ax = MakeAxis(x1, x2, target->width);
    const Axis ay = MakeAxis(y1, y2, target->height);
    if (ax.extent == 0 && ay.extent == 0) return 0;
    const bool xMajor = ax.extent >= ay.extent;
    const Axis& major = xMajor ? ax : ay;
    const Axis& minor = xMajor ? ay : ax;

    int64_t step = 0, end = 0;
    VisibleSteps(major, step, end);
    if (step >= end) return 0;

    // The minor offset is floor((i * 2 * minor + major) / (2 * major)); err
    // holds the rest of that division as the steps go on.
    const uint64_t twiceMinor = static_cast<uint64_t>(minor.extent) * 2;
    const uint64_t twiceMajor = static_cast<uint64_t>(major.extent) * 2;
    uint64_t offset = 0, err = 0;
    MulDiv(static_cast<uint64_t>(step), twiceMinor, twiceMajor, offset, err);
    err += static_cast<uint64_t>(major.extent);
    if (err >= twiceMajor) {
        err -= twiceMajor;
        ++offset;
    }

    const int64_t width = std::max(thickness, 1);
    const int64_t before = (width - 1) / 2, after = width / 2;
    const uint32_t pixel = static_cast<uint32_t>(colour) & 0xFFFFFFu;
    if (minor.extent == 0) {
        // Along an axis every step draws the same run: a rectangle, filled
        // a row at a time.
        const int64_t from = std::max<int64_t>(minor.start - before, 0);
        const int64_t to = std::min<int64_t>(minor.start + after + 1, minor.limit);
        if (from >= to) return 0;
        const int64_t head = major.start + major.step * step;
        const int64_t tail = major.start + major.step * (end - 1);
        const int64_t low = std::min(head, tail), high = std::max(head, tail) + 1;
        if (xMajor) {
            for (int64_t y = from; y < to; ++y) {
                uint32_t* row = target->Row(static_cast<int>(y));
                std::fill(row + low, row + high, pixel);
            }
        } else {
            for (int64_t y = low; y < high; ++y) {
                uint32_t* row = target->Row(static_cast<int>(y));
                std::fill(row + from, row + to, pixel);
            }
        }
        return 0;
    }
    auto minorAt = static_cast<int64_t>(offset);
    for (; step < end; ++step) {
        const int64_t centre = minor.start + minor.step * minorAt;
        const int64_t from = std::max<int64_t>(centre - before, 0);
        const int64_t to = std::min<int64_t>(centre + after + 1, minor.limit);
        if (from < to)
            FillRun(*target, xMajor, major.start + major.step * step, from, to, pixel);
        err += twiceMinor;
        if (err >= twiceMajor) {
            err -= twiceMajor;
            ++minorAt;
        }
    }
    return 0;
}
