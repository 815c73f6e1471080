#include "kit/frame/frame_record.h"

#include "kit/frame/frame_switches.h"
#include "kit/kit_state.h"

#include <utility>

namespace {

// How the frame being drawn is held.
enum class Drawing : uint8_t {
    Listed,          // as a list only; the back buffer still holds the screen
    ListedAndDrawn,  // as a list, and drawn as it goes since someone read it
    AtOnce,          // drawn as it goes, no list: over the caps, or not retained
    Written,         // pixels were changed behind the list's back: sent whole
};

// What is known of the window's picture.
enum class Screen : uint8_t {
    NothingSent,  // its first frame goes whole, black as it may be
    Unlisted,     // the last frame was not a whole list from black
    Listed,       // the last frame is `shown`
};

struct FrameState {
    FrameList shown;  // what the screen holds, when Screen::Listed
    Screen screenIs = Screen::NothingSent;
    FrameList next;  // this frame, since its last whole clear
    Drawing drawing = Drawing::Listed;
    bool retained = true;          // FrameSetRetained's setting
    std::vector<uint32_t> screen;  // a copy of the screen while the back buffer is drawn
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

bool IsListed(Drawing drawing) {
    return drawing == Drawing::Listed || drawing == Drawing::ListedAndDrawn;
}

// The back buffer stops holding the screen, so a copy keeps it for re-shows.
void StartDrawingNow() {
    FrameState& state = State();
    if (state.drawing != Drawing::Listed) return;
    Surface& buffer = Buffer();
    state.screen.assign(buffer.pixels.begin(), buffer.pixels.end());
    state.screenKept = true;
    if (state.next.fromBlack) RasterClear(buffer, Whole(buffer));
    for (const FrameOp& op : state.next.ops) DrawNow(buffer, state.next, op);
    state.drawing = Drawing::ListedAndDrawn;
}

// The next frame starts: the back buffer is the screen, nothing is kept.
void StartFrame(FrameState& state) {
    state.next.Clear();
    state.drawing = state.retained ? Drawing::Listed : Drawing::AtOnce;
}

}  // namespace

void FrameRecord(const FrameOp& op, const unsigned char* text) {
    FrameState& state = State();
    Surface& buffer = Buffer();
    // Nothing drawn before a whole clear can show; pixels written behind
    // the list's back still make the frame go whole.
    if (IsWholeClear(op, buffer)) {
        state.next.Clear();
        state.next.fromBlack = true;
        if (state.drawing == Drawing::AtOnce && state.retained)
            state.drawing = Drawing::ListedAndDrawn;
        if (state.drawing != Drawing::Listed) RasterClear(buffer, op.bounds);
        return;
    }
    if (IsListed(state.drawing)) {
        FrameList& list = state.next;
        const size_t textBytes = op.kind == OpKind::Text ? op.text.length : 0;
        if (list.ops.size() < kMaxFrameOps && list.text.size() + textBytes <= kMaxFrameTextBytes) {
            FrameOp kept = op;
            if (textBytes > 0) {
                kept.text.offset = static_cast<uint32_t>(list.text.size());
                list.text.insert(list.text.end(), text, text + textBytes);
            }
            list.ops.push_back(kept);
            if (state.drawing == Drawing::ListedAndDrawn) DrawNow(buffer, list, kept);
            return;
        }
        // Over the caps: the rest of this frame is drawn at once.
        StartDrawingNow();
        state.drawing = Drawing::AtOnce;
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
    State().drawing = Drawing::Written;
    return Buffer();
}

void FrameFinish(Damage* damage) {
    FrameState& state = State();
    Surface& buffer = Buffer();
    FrameList& next = state.next;
    const KitRect whole = Whole(buffer);
    if (state.drawing == Drawing::Listed) {
        if (next.fromBlack) {
            if (state.screenIs == Screen::Listed)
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
    } else if (state.drawing == Drawing::ListedAndDrawn && next.fromBlack &&
               state.screenIs == Screen::Listed) {
        FindDamage(state.shown, next, damage);
    } else {
        damage->Add(whole);
    }
    if (state.screenIs == Screen::NothingSent) {
        *damage = Damage();
        damage->Add(whole);
    }
    state.screenIs = IsListed(state.drawing) && next.fromBlack ? Screen::Listed : Screen::Unlisted;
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
    state.screenIs = Screen::NothingSent;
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
    if (state.screenIs == Screen::Listed) state.screenIs = Screen::Unlisted;
    state.screenKept = false;
    StartFrame(state);
}
