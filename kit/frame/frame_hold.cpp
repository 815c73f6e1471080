#include "kit/frame/frame_hold.h"

#include "kit/backend.h"
#include "kit/frame/frame_switches.h"
#include "kit/keyboard.h"
#include "kit/kit_state.h"
#include "kit/window_poll.h"

#include <cstdlib>
#include <cstring>

namespace {

struct HoldState {
    bool enabled = true;
    int steadyPasses = 0;
    // What had been seen when the last pass was counted.
    uint64_t keyChanges = 0;
    uint64_t windowEvents = 0;
};

HoldState hold;

void WaitForAChange() {
    KitState& kit = Kit();
    const uint64_t keyChanges = kit.keyChanges;
    // The window is read before the first wait: whatever came since the
    // last reading must not wait for the next event.
    for (;;) {
        const BackendEvents events = KitPollWindow();
        if (events.quit || !events.active) return;
        KitReadKeys();
        if (kit.keyChanges != keyChanges) return;
        if (events.exposed) KitShowAgain();
        BackendWaitEvents(kBackendWaitForever);
    }
}

}  // namespace

void FrameHoldStart() {
    const char* setting = std::getenv("VELMORA_HOLD");
    FrameHoldSetEnabled(!(setting && std::strcmp(setting, "off") == 0));
}

void FrameHoldSetEnabled(bool enabled) {
    const KitState& kit = Kit();
    hold = HoldState();
    hold.enabled = enabled;
    hold.keyChanges = kit.keyChanges;
    hold.windowEvents = kit.windowEvents;
}

bool FrameHoldAfterPresent(bool frameUnchanged) {
    KitState& kit = Kit();
    const bool alike = frameUnchanged && kit.keyChanges == hold.keyChanges &&
                       kit.windowEvents == hold.windowEvents;
    hold.steadyPasses = alike ? hold.steadyPasses + 1 : 0;
    // Taken before the wait, so that what ends it counts against the next pass.
    hold.keyChanges = kit.keyChanges;
    hold.windowEvents = kit.windowEvents;
    if (!hold.enabled || hold.steadyPasses < kSteadyPasses) return false;
    WaitForAChange();
    return true;
}
