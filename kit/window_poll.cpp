// Reading the window's events: the one way to them, for the keys, the hold
// and the waits, and showing the last frame again while the window waits.
#include "kit/window_poll.h"

#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"

#include <cstdint>

namespace {

constexpr uint64_t kInactiveRedrawMs = 500;

// The game asks after the keys many times a frame. Within the millisecond
// in which the window was last found active that answer stands, and so do
// the keys read with it: the system's events are read about once a frame
// rather than a dozen times.
struct ActiveCheck {
    bool known = false;
    uint64_t atMs = 0;
};

ActiveCheck lastActive;

}  // namespace

void KitForgetActive() { lastActive = ActiveCheck(); }

BackendEvents KitPollWindow() {
    KitState& kit = Kit();
    const uint64_t polledAt = BackendTicksMs();
    const BackendEvents events = BackendPollEvents();
    ++kit.polls;
    if (events.quit) kit.closed = true;
    lastActive = events.active && !events.quit ? ActiveCheck{true, polledAt} : ActiveCheck();
    if (events.exposed || !events.active) ++kit.windowEvents;
    return events;
}

void KitShowAgain() {
    const KitRect whole{0, 0, kScreenWidth, kScreenHeight};
    BackendPresent(FrameOnScreen(), kScreenWidth, kScreenHeight, &whole, 1);
}

bool KitAwaitActive() {
    KitState& kit = Kit();
    uint64_t lastShow = BackendTicksMs();
    if (lastActive.known && lastActive.atMs == lastShow && !kit.closed) return true;
    lastActive.known = false;
    while (!kit.closed) {
        const BackendEvents events = KitPollWindow();
        if (events.quit) break;
        if (events.active) return true;
        const uint64_t now = BackendTicksMs();
        if (events.exposed || now - lastShow >= kInactiveRedrawMs) {
            KitShowAgain();
            lastShow = now;
        }
        // Any event ends the wait early; with none the process sleeps
        // until the picture is next shown again.
        BackendWaitEvents(static_cast<int>(kInactiveRedrawMs - (now - lastShow)));
    }
    return false;
}
