#include "kit/frame/frame_list.h"

#include "kit/draw/picture.h"
#include "kit/draw/surface.h"
#include "kit/handles.h"

#include <cstring>

namespace {

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Bit for bit: a -0.0 or a NaN argument is not taken for another.
bool SameOp(const FrameList& a, const FrameOp& x, const FrameList& b, const FrameOp& y) {
    if (x.kind != y.kind) return false;
    switch (x.kind) {
        case OpKind::Clear:
            return x.bounds.left == y.bounds.left && x.bounds.top == y.bounds.top &&
                   x.bounds.right == y.bounds.right && x.bounds.bottom == y.bounds.bottom;
        case OpKind::Image: {
            const ImageArgs& p = x.image;
            const ImageArgs& q = y.image;
            return p.x == q.x && p.y == q.y && SameDouble(p.scale, q.scale) &&
                   SameDouble(p.angle, q.angle) && p.serial == q.serial &&
                   p.transparent == q.transparent && p.mirror == q.mirror;
        }
        case OpKind::Text: {
            const TextArgs& p = x.text;
            const TextArgs& q = y.text;
            return p.x == q.x && p.y == q.y && p.pixel == q.pixel && p.length == q.length &&
                   std::memcmp(a.TextOf(x), b.TextOf(y), p.length) == 0;
        }
        case OpKind::Line: {
            const LineArgs& p = x.line;
            const LineArgs& q = y.line;
            return p.x1 == q.x1 && p.y1 == q.y1 && p.x2 == q.x2 && p.y2 == q.y2 &&
                   p.pixel == q.pixel && p.thickness == q.thickness;
        }
    }
    return false;
}

}  // namespace

void DrawOp(Surface& target, const FrameOp& op, const unsigned char* text, const KitRect& clip) {
    switch (op.kind) {
        case OpKind::Clear: RasterClear(target, Intersection(op.bounds, clip)); break;
        case OpKind::Image: {
            // Only the same picture, never one given the number after a release.
            const Picture* picture = HandleGet<Picture>(op.image.handle);
            if (picture && picture->serial == op.image.serial)
                RasterImage(target, clip, *picture, op.image);
            break;
        }
        case OpKind::Text: RasterText(target, clip, op.text, text); break;
        case OpKind::Line: RasterLine(target, clip, op.line); break;
    }
}

// Any pairing of the two lists that keeps their order will do: a pixel that
// no unpaired operation reaches sees the same operations in the same order
// in both. Paired here are the common start, the common end and, when the
// middles are of one length, the operations at the same place in them.
void FindDamage(const FrameList& before, const FrameList& after, Damage* damage) {
    const size_t n = before.ops.size(), m = after.ops.size();
    size_t head = 0;
    while (head < n && head < m && SameOp(before, before.ops[head], after, after.ops[head])) ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head &&
           SameOp(before, before.ops[n - 1 - tail], after, after.ops[m - 1 - tail]))
        ++tail;
    const size_t oldEnd = n - tail, newEnd = m - tail;
    if (oldEnd - head == newEnd - head) {
        for (size_t i = head; i < oldEnd; ++i) {
            if (SameOp(before, before.ops[i], after, after.ops[i])) continue;
            damage->Add(before.ops[i].bounds);
            damage->Add(after.ops[i].bounds);
        }
        return;
    }
    for (size_t i = head; i < oldEnd; ++i) damage->Add(before.ops[i].bounds);
    for (size_t i = head; i < newEnd; ++i) damage->Add(after.ops[i].bounds);
}

void ReplayInto(Surface& target, const FrameList& list, const KitRect& area) {
    for (const FrameOp& op : list.ops)
        if (Overlaps(op.bounds, area)) DrawOp(target, op, list.TextOf(op), area);
}

void DrawNow(Surface& target, const FrameList& list, const FrameOp& op) {
    DrawOp(target, op, list.TextOf(op), KitRect{0, 0, target.width, target.height});
}
