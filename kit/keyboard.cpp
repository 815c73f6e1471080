#include "platform/platform.h"

#include "kit/backend.h"
#include "kit/kit_state.h"

#include <cstring>

int IsKeyDown(int code) {
    if (!Kit().started || code < 0 || code > 255) return 0;
    if (!KitAwaitActive()) return 0;
    unsigned char keys[256];
    BackendReadKeys(keys);
    return keys[code] ? 1 : 0;
}

int ReadAllKeys(unsigned char* keys) {
    if (!keys) return -1;
    if (!Kit().started || !KitAwaitActive()) {
        std::memset(keys, 0, 256);
        return -1;
    }
    BackendReadKeys(keys);
    return 0;
}
