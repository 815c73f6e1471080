// A frame as the list of operations that draw it, what changes between
// two such frames, and drawing a list again inside a rectangle.
#ifndef VELMORA_KIT_FRAME_FRAME_LIST_H
#define VELMORA_KIT_FRAME_FRAME_LIST_H

#include "kit/frame/frame_damage.h"
#include "kit/frame/frame_ops.h"

#include <cstddef>
#include <vector>

// Past these a frame is no longer kept as a list but drawn at once: memory
// stays bounded whatever the game draws. The texts kept are only the
// characters that show, at most some 84 bytes each.
constexpr size_t kMaxFrameOps = 4096;
constexpr size_t kMaxFrameTextBytes = kMaxFrameOps * 84;

struct FrameList {
    std::vector<FrameOp> ops;
    std::vector<unsigned char> text;  // the bytes of every text operation
    // The list starts from a black target; otherwise it draws over whatever
    // was there before.
    bool fromBlack = false;

    void Clear() {
        ops.clear();
        text.clear();
        fromBlack = false;
    }
    const unsigned char* TextOf(const FrameOp& op) const {
        return op.kind == OpKind::Text ? text.data() + op.text.offset : nullptr;
    }
};

// The rectangles outside which the two lists leave every pixel alike. Both
// must start from black.
void FindDamage(const FrameList& before, const FrameList& after, Damage* damage);

// Draws each operation of the list that reaches into `area`, clipped to it.
void ReplayInto(Surface& target, const FrameList& list, const KitRect& area);

// Draws one operation clipped to `clip`; `text` holds a text operation's
// bytes.
void DrawOp(Surface& target, const FrameOp& op, const unsigned char* text, const KitRect& clip);

// Draws one operation of the list at once on the whole target.
void DrawNow(Surface& target, const FrameList& list, const FrameOp& op);

#endif
