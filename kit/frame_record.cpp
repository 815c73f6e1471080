#include "kit/frame_record.h"

#include "kit/kit_state.h"

#include <utility>

namespace {

struct FrameState {
    FrameList shown;  // what the screen holds, when shownKnown
    bool shownKnown = false;
    bool windowHasFrame = false;  // the window shows the back buffer, sent before
    FrameList next;               // this frame, since its last whole clear
    // next describes this frame: not over the caps, and lists are kept.
    bool nextComplete = true;
    // The back buffer holds this frame so far rather than the screen.
    bool drawingNow = false;
    bool tainted = false;  // pixels were changed behind the list's back
    bool retained = true;
    std::vector<uint32_t> screen;  // a copy of the screen while drawingNow
    bool screenKept = false;
};

FrameState& State() {
    static FrameState state;
    return state;
}

Surface& Buffer() { return Kit().backBuffer; }

KitRect Whole(const Surface& surface) { return KitRect{0, 0, surface.width, surface.height}; }

bool IsWholeClear(const FrameOp& op, const Surface& surface) {
    const KitRect whole = Whole(surface);
    return op.kind == OpKind::Clear && op.bounds.left == whole.left && op.bounds.top == whole.top &&
           op.bounds.right == whole.right && op.bounds.bottom == whole.bottom;
}

// The back buffer stops holding the screen, so a copy keeps it for re-shows.
void StartDrawingNow() {
    FrameState& state = State();
    if (state.drawingNow) return;
    Surface& buffer = Buffer();
    state.screen.assign(buffer.pixels.begin(), buffer.pixels.end());
    state.screenKept = true;
    if (state.next.fromBlack) RasterClear(buffer, Whole(buffer));
    for (const FrameOp& op : state.next.ops) DrawNow(buffer, state.next, op);
    state.drawingNow = true;
}

// The next frame starts: the back buffer is the screen, nothing is kept.
void StartFrame(FrameState& state) {
    state.next.Clear();
    state.nextComplete = state.retained;
    state.drawingNow = !state.retained;
    state.tainted = false;
}

}  // namespace

void FrameRecord(const FrameOp& op, const unsigned char* text) {
    FrameState& state = State();
    Surface& buffer = Buffer();
    // Nothing drawn before a whole clear can show.
    if (IsWholeClear(op, buffer)) {
        state.next.Clear();
        state.next.fromBlack = true;
        state.nextComplete = state.retained;
        if (state.drawingNow) RasterClear(buffer, op.bounds);
        return;
    }
    if (state.nextComplete) {
        FrameList& list = state.next;
        const size_t textBytes = op.kind == OpKind::Text ? op.text.length : 0;
        if (list.ops.size() < kMaxFrameOps && list.text.size() + textBytes <= kMaxFrameTextBytes) {
            FrameOp kept = op;
            if (textBytes > 0) {
                kept.text.offset = static_cast<uint32_t>(list.text.size());
                list.text.insert(list.text.end(), text, text + textBytes);
            }
            list.ops.push_back(kept);
            if (state.drawingNow) DrawNow(buffer, list, kept);
            return;
        }
        // Over the caps: the rest of this frame is drawn at once.
        StartDrawingNow();
        state.nextComplete = false;
        list.Clear();
    }
    DrawOp(buffer, op, text, Whole(buffer));
}

const Surface& FrameForReading() {
    // With nothing drawn since the present the back buffer is the screen.
    const FrameState& state = State();
    if (!state.next.ops.empty() || state.next.fromBlack) StartDrawingNow();
    return Buffer();
}

Surface& FrameForWriting() {
    StartDrawingNow();
    State().tainted = true;
    return Buffer();
}

void FrameFinish(Damage* damage) {
    FrameState& state = State();
    Surface& buffer = Buffer();
    FrameList& next = state.next;
    const KitRect whole = Whole(buffer);
    if (!state.drawingNow) {
        if (next.fromBlack) {
            if (state.shownKnown)
                FindDamage(state.shown, next, damage);
            else
                damage->Add(whole);
            for (int i = 0; i < damage->count; ++i) {
                RasterClear(buffer, damage->rects[i]);
                ReplayInto(buffer, next, damage->rects[i]);
            }
        } else {
            for (const FrameOp& op : next.ops) {
                DrawNow(buffer, next, op);
                damage->Add(op.bounds);
            }
        }
    } else if (state.nextComplete && next.fromBlack && !state.tainted && state.shownKnown) {
        FindDamage(state.shown, next, damage);
    } else {
        damage->Add(whole);
    }
    // The window's first frame goes whole, black as it may be.
    if (!state.windowHasFrame) {
        *damage = Damage();
        damage->Add(whole);
        state.windowHasFrame = true;
    }
    state.shownKnown = state.nextComplete && next.fromBlack && !state.tainted;
    std::swap(state.shown, next);
    if (!state.retained) {
        state.screen.assign(buffer.pixels.begin(), buffer.pixels.end());
        state.screenKept = true;
    } else {
        state.screenKept = false;
    }
    StartFrame(state);
}

const uint32_t* FrameOnScreen() {
    const FrameState& state = State();
    return state.screenKept ? state.screen.data() : Buffer().pixels.data();
}

void FrameForget() {
    FrameState& state = State();
    state.shown = FrameList();
    state.shownKnown = false;
    state.windowHasFrame = false;
    state.next = FrameList();
    state.screen = std::vector<uint32_t>();
    state.screenKept = false;
    StartFrame(state);
}

void FrameSetRetained(bool retained) {
    FrameState& state = State();
    state.retained = retained;
    // Memory stays for the next frames; only what is known goes.
    state.shown.Clear();
    state.shownKnown = false;
    state.screenKept = false;
    StartFrame(state);
}
