// PresentFrame: the frame brought up to date, its damage sent, then the
// hold or the wait for the refresh.
#include "platform/platform.h"

#include "kit/backend.h"
#include "kit/frame/frame_hold.h"
#include "kit/frame/frame_present.h"
#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"
#include "kit/log.h"

#include <algorithm>

namespace {

// For the log: how many frames were shown and over how long, which tells
// the rate the game held.
struct FrameTally {
    long count = 0;
    uint64_t firstMs = 0;
    uint64_t lastMs = 0;
};

FrameTally tally;
bool pictureShown = false;  // a frame that is not all black has been sent
bool backendTold = false;   // BackendFirstPictureSent has been called

// A game whose frames stay black still gets what starts after the first
// picture: a second's frames on.
constexpr long kBlackFramesBeforeTelling = 60;

void CountShownFrame() {
    const uint64_t now = BackendTicksMs();
    if (tally.count++ == 0) tally.firstMs = now;
    tally.lastMs = now;
}

// Only what was just sent needs looking at: the rest was sent before.
bool SentAPicture(const Surface& frame, const Damage& damage) {
    for (int i = 0; i < damage.count; ++i) {
        const KitRect& r = damage.rects[i];
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* row = frame.Row(y);
            if (std::any_of(row + r.left, row + r.right,
                            [](uint32_t p) { return (p & 0xFFFFFFu) != 0; }))
                return true;
        }
    }
    return false;
}

}  // namespace

void FramePresentStart() {
    tally = FrameTally();
    pictureShown = false;
    backendTold = false;
    FrameForget();
    FrameHoldStart();
}

void FramePresentEnd() {
    if (tally.count > 0)
        LogLine("%ld frames shown in %llu ms", tally.count,
                static_cast<unsigned long long>(tally.lastMs - tally.firstMs));
    FrameForget();
}

int PresentFrame() {
    KitState& kit = Kit();
    if (!kit.started || kit.closed) return -1;
    Damage damage;
    FrameFinish(&damage);
    const Surface& frame = kit.backBuffer;
    if (!BackendPresent(frame.pixels.data(), frame.width, frame.height, damage.rects,
                        damage.count)) {
        LogLine("showing the frame failed");
        return -1;
    }
    // The time a player waits for the title; logged once it is on its way.
    if (!pictureShown && SentAPicture(frame, damage)) {
        pictureShown = true;
        LogLine("first picture shown");
    }
    CountShownFrame();
    if (!backendTold && (pictureShown || tally.count >= kBlackFramesBeforeTelling)) {
        backendTold = true;
        BackendFirstPictureSent();
    }
    // Woken from a hold, the next pass is due now: the refresh waited for
    // was long ago.
    if (!FrameHoldAfterPresent(damage.count == 0)) BackendAwaitRefresh();
    return 0;
}
