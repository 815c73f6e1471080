// Key reads: one reading of the keyboard for each reading of the window's
// events, so every call between two polls gets the same keys.
#include "kit/keyboard.h"

#include "platform/platform.h"

#include "kit/backend.h"
#include "kit/kit_state.h"
#include "kit/window_poll.h"

#include <cstring>

namespace {

struct KeySnapshot {
    bool known = false;
    uint64_t poll = 0;  // the reading of events it goes with
    unsigned char keys[256];
};

KeySnapshot snapshot;

// nullptr when the kit is not started or the window was closed meanwhile.
const unsigned char* CurrentKeys() {
    if (!Kit().started || !KitAwaitActive()) return nullptr;
    KitReadKeys();
    return snapshot.keys;
}

}  // namespace

void KitReadKeys() {
    KitState& kit = Kit();
    if (snapshot.known && snapshot.poll == kit.polls) return;
    unsigned char keys[256];
    BackendReadKeys(keys);
    if (!snapshot.known || std::memcmp(keys, snapshot.keys, sizeof keys) != 0) ++kit.keyChanges;
    std::memcpy(snapshot.keys, keys, sizeof keys);
    snapshot.known = true;
    snapshot.poll = kit.polls;
}

int IsKeyDown(int code) {
    if (!Kit().started || code < 0 || code > 255) return 0;
    const unsigned char* keys = CurrentKeys();
    return keys && keys[code] ? 1 : 0;
}

int ReadAllKeys(unsigned char* keys) {
    if (!keys) return -1;
    const unsigned char* now = CurrentKeys();
    if (!now) {
        std::memset(keys, 0, 256);
        return -1;
    }
    std::memcpy(keys, now, 256);
    return 0;
}
