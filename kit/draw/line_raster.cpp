// Lines by Bresenham's rule, in closed form so that a line reaching far
// outside the target costs no more than the part that shows.
//
// With n = max(|dx|, |dy|) steps along the major axis, step i (0 <= i < n;
// the end point is left out) sits at major + i and minor + round(i * minor
// extent / n), a half rounding towards the end. A thick line draws at every
// step a run of `thickness` pixels across the major axis, from (t-1)/2 before
// the thin line to t/2 after it; a thickness below 1 counts as 1.
#include "kit/draw/raster.h"
#include "kit/draw/surface.h"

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

// One axis of the line: where it starts, which way it goes, how far, and
// the part of it that may be drawn, [low, high).
struct Axis {
    int64_t start;
    int step;
    int64_t extent;
    int64_t low;
    int64_t high;
};

Axis MakeAxis(int from, int to, int low, int high) {
    const int64_t delta = int64_t{to} - from;
    return Axis{from, delta < 0 ? -1 : 1, delta < 0 ? -delta : delta, low, high};
}

// The steps whose major coordinate lies inside [low, high), as [first, end).
void VisibleSteps(const Axis& major, int64_t& first, int64_t& end) {
    if (major.step > 0) {
        first = major.low - major.start;
        end = major.high - major.start;
    } else {
        first = major.start - major.high + 1;
        end = major.start - major.low + 1;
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

// The line as seen through a clip rectangle: its visible steps and, at the
// first of them, the minor offset and the rest of its division.
struct Walk {
    Axis major;
    Axis minor;
    bool xMajor;
    int64_t step;
    int64_t end;
    uint64_t offset;
    uint64_t err;
    uint64_t twiceMinor;
    uint64_t twiceMajor;
    int64_t before;
    int64_t after;
};

// The minor offset of step i is floor((i * 2 * minor + major) / (2 * major)).
void OffsetAt(const Walk& walk, int64_t step, uint64_t& offset, uint64_t& err) {
    MulDiv(static_cast<uint64_t>(step), walk.twiceMinor, walk.twiceMajor, offset, err);
    err += static_cast<uint64_t>(walk.major.extent);
    if (err >= walk.twiceMajor) {
        err -= walk.twiceMajor;
        ++offset;
    }
}

// false when no step of the line falls inside the clip.
bool StartWalk(const LineArgs& line, const KitRect& clip, Walk* walk) {
    const Axis ax = MakeAxis(line.x1, line.x2, clip.left, clip.right);
    const Axis ay = MakeAxis(line.y1, line.y2, clip.top, clip.bottom);
    if (ax.extent == 0 && ay.extent == 0) return false;
    walk->xMajor = ax.extent >= ay.extent;
    walk->major = walk->xMajor ? ax : ay;
    walk->minor = walk->xMajor ? ay : ax;
    VisibleSteps(walk->major, walk->step, walk->end);
    if (walk->step >= walk->end) return false;
    walk->twiceMinor = static_cast<uint64_t>(walk->minor.extent) * 2;
    walk->twiceMajor = static_cast<uint64_t>(walk->major.extent) * 2;
    OffsetAt(*walk, walk->step, walk->offset, walk->err);
    const int64_t width = std::max(line.thickness, 1);
    walk->before = (width - 1) / 2;
    walk->after = width / 2;
    return true;
}

}  // namespace

bool LineBounds(const LineArgs& line, int width, int height, KitRect* bounds) {
    Walk walk{};
    if (!StartWalk(line, KitRect{0, 0, width, height}, &walk)) return false;
    uint64_t lastOffset = 0, ignored = 0;
    OffsetAt(walk, walk.end - 1, lastOffset, ignored);
    const Axis& major = walk.major;
    const Axis& minor = walk.minor;
    const int64_t head = major.start + major.step * walk.step;
    const int64_t tail = major.start + major.step * (walk.end - 1);
    const int64_t centreA = minor.start + minor.step * static_cast<int64_t>(walk.offset);
    const int64_t centreB = minor.start + minor.step * static_cast<int64_t>(lastOffset);
    const int64_t from = std::max(std::min(centreA, centreB) - walk.before, minor.low);
    const int64_t to = std::min(std::max(centreA, centreB) + walk.after + 1, minor.high);
    if (from >= to) return false;
    const auto low = static_cast<int>(std::min(head, tail));
    const auto high = static_cast<int>(std::max(head, tail) + 1);
    *bounds = walk.xMajor ? KitRect{low, static_cast<int>(from), high, static_cast<int>(to)}
                          : KitRect{static_cast<int>(from), low, static_cast<int>(to), high};
    return true;
}

void RasterLine(Surface& target, const KitRect& clip, const LineArgs& line) {
    Walk walk{};
    if (!StartWalk(line, clip, &walk)) return;
    const Axis& major = walk.major;
    const Axis& minor = walk.minor;
    const uint32_t pixel = line.pixel;
    if (minor.extent == 0) {
        // Along an axis every step draws the same run: a rectangle, filled
        // a row at a time.
        const int64_t from = std::max<int64_t>(minor.start - walk.before, minor.low);
        const int64_t to = std::min<int64_t>(minor.start + walk.after + 1, minor.high);
        if (from >= to) return;
        const int64_t head = major.start + major.step * walk.step;
        const int64_t tail = major.start + major.step * (walk.end - 1);
        const int64_t low = std::min(head, tail), high = std::max(head, tail) + 1;
        if (walk.xMajor) {
            for (int64_t y = from; y < to; ++y) {
                uint32_t* row = target.Row(static_cast<int>(y));
                std::fill(row + low, row + high, pixel);
            }
        } else {
            for (int64_t y = low; y < high; ++y) {
                uint32_t* row = target.Row(static_cast<int>(y));
                std::fill(row + from, row + to, pixel);
            }
        }
        return;
    }
    auto minorAt = static_cast<int64_t>(walk.offset);
    uint64_t err = walk.err;
    for (int64_t step = walk.step; step < walk.end; ++step) {
        const int64_t centre = minor.start + minor.step * minorAt;
        const int64_t from = std::max<int64_t>(centre - walk.before, minor.low);
        const int64_t to = std::min<int64_t>(centre + walk.after + 1, minor.high);
        if (from < to)
            FillRun(target, walk.xMajor, major.start + major.step * step, from, to, pixel);
        err += walk.twiceMinor;
        if (err >= walk.twiceMajor) {
            err -= walk.twiceMajor;
            ++minorAt;
        }
    }
}
