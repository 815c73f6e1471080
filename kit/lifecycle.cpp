// Start, frames and end of the kit.
#include "platform/platform.h"

#include "kit/backend.h"
#include "kit/handles.h"
#include "kit/kit_state.h"
#include "kit/log.h"
#include "kit/sound.h"
#include "kit/standard_streams.h"
#include "kit/text_encoding.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBackBufferTarget = -2;
constexpr int kInactiveWaitMs = 100;
constexpr uint64_t kInactiveRedrawMs = 500;

// For the log: how many frames were shown and over how long, which tells
// the rate the game held.
struct FrameTally {
    long count = 0;
    uint64_t firstMs = 0;
    uint64_t lastMs = 0;
};

FrameTally tally;

void CountShownFrame() {
    const uint64_t now = BackendTicksMs();
    if (tally.count++ == 0) tally.firstMs = now;
    tally.lastMs = now;
}

// Makes `shown` equal to `frame`; false when it already was. A changed frame
// is compared row by row from the top down to the first change and from the
// bottom up to the last, and only the rows between are copied.
bool TakeFrame(const std::vector<uint32_t>& frame, std::vector<uint32_t>& shown) {
    if (shown.size() != frame.size()) {
        shown = frame;
        return true;
    }
    // Unchanged is the common case: one comparison of the whole frame.
    if (std::memcmp(frame.data(), shown.data(), frame.size() * sizeof(uint32_t)) == 0)
        return false;
    const size_t width = kScreenWidth;
    const size_t rowBytes = width * sizeof(uint32_t);
    const auto same = [&](int y) {
        return std::memcmp(frame.data() + y * width, shown.data() + y * width, rowBytes) == 0;
    };
    int first = 0;
    while (same(first)) ++first;
    int last = kScreenHeight - 1;
    while (last > first && same(last)) --last;
    std::memcpy(shown.data() + first * width, frame.data() + first * width,
                static_cast<size_t>(last - first + 1) * rowBytes);
    return true;
}

// The game asks after the keys many times a frame. Within the millisecond
// in which the window was last found active that answer stands, so the
// system's events are read about once a frame rather than a dozen times.
struct ActiveCheck {
    bool known = false;
    uint64_t atMs = 0;
};

ActiveCheck lastActive;

void ShowAgain() {
    KitState& kit = Kit();
    if (!kit.shown.empty())
        BackendPresent(kit.shown.data(), kScreenWidth, kScreenHeight, true);
}

}  // namespace

KitState& Kit() {
    static KitState kit;
    return kit;
}

Surface* KitDrawTarget() {
    KitState& kit = Kit();
    return kit.started ? kit.target : nullptr;
}

bool KitAwaitActive() {
    KitState& kit = Kit();
    uint64_t lastShow = BackendTicksMs();
    if (lastActive.known && lastActive.atMs == lastShow && !kit.closed) return true;
    lastActive.known = false;
    while (!kit.closed) {
        const uint64_t polledAt = BackendTicksMs();
        const BackendEvents events = BackendPollEvents();
        if (events.quit) {
            kit.closed = true;
            break;
        }
        if (events.active) {
            lastActive = ActiveCheck{true, polledAt};
            return true;
        }
        const uint64_t now = BackendTicksMs();
        if (events.exposed || now - lastShow >= kInactiveRedrawMs) {
            ShowAgain();
            lastShow = now;
        }
        BackendWaitEvents(kInactiveWaitMs);
    }
    return false;
}

int ChangeWindowMode(int windowed) {
    Kit().windowed = windowed != 0;
    return 0;
}

int PlatformInit() {
    KitState& kit = Kit();
    if (kit.started) return 0;
    KitSecureStandardStreams();
    // Checked before the log starts: the log belongs to the copy that runs.
    // What the check has to say waits for the log.
    LogKeepUntilStart();
    if (!BackendClaimInstance()) {
        LogLine("another copy is already running; not starting");
        return -1;
    }
    LogStart();
    LogLine("kit starting");
    LogNest nest;
    if (!kit.windowed) LogLine("full screen is not available; using a window");
    if (!BackendOpenWindow(kScreenWidth, kScreenHeight)) {
        LogLine("no window could be opened; the kit does not start");
        BackendClose();
        return -1;
    }
    kit.backBuffer.width = kScreenWidth;
    kit.backBuffer.height = kScreenHeight;
    kit.backBuffer.pixels.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    kit.shown.clear();
    tally = FrameTally();
    lastActive = ActiveCheck();
    kit.target = &kit.backBuffer;
    kit.closed = false;
    kit.started = true;
    SoundStart();
    LogLine("kit started");
    return 0;
}

int PlatformEnd() {
    KitState& kit = Kit();
    if (!kit.started) return 0;
    if (tally.count > 0)
        LogLine("%ld frames shown in %llu ms", tally.count,
                static_cast<unsigned long long>(tally.lastMs - tally.firstMs));
    LogLine("kit ending");
    SoundStop();
    HandleReleaseAll();
    BackendClose();
    kit.started = false;
    kit.target = nullptr;
    kit.backBuffer = Surface();
    kit.shown = std::vector<uint32_t>();
    LogLine("kit ended");
    LogEnd();
    return 0;
}

int SelectDrawTarget(int target) {
    KitState& kit = Kit();
    if (!kit.started || target != kBackBufferTarget) return -1;
    kit.target = &kit.backBuffer;
    return 0;
}

int SetWindowTitle(const char* text) {
    if (!Kit().started || !text) return -1;
    char caption[256];
    std::strncpy(caption, text, sizeof caption - 1);
    caption[sizeof caption - 1] = '\0';
    BackendSetTitle(Cp932ToUtf8(caption).c_str());
    return 0;
}

int PresentFrame() {
    KitState& kit = Kit();
    if (!kit.started || kit.closed) return -1;
    const std::vector<uint32_t>& frame = kit.backBuffer.pixels;
    const bool changed = TakeFrame(frame, kit.shown);
    if (!BackendPresent(frame.data(), kScreenWidth, kScreenHeight, changed)) {
        LogLine("showing the frame failed");
        return -1;
    }
    CountShownFrame();
    return 0;
}

int PumpMessages() {
    if (!Kit().started) return -1;
    return KitAwaitActive() ? 0 : -1;
}

int ClearTarget(const KitRect* rect) {
    Surface* target = KitDrawTarget();
    if (!target) return -1;
    int left = 0, top = 0, right = target->width, bottom = target->height;
    if (rect) {
        left = std::max(left, rect->left);
        top = std::max(top, rect->top);
        right = std::min(right, rect->right);
        bottom = std::min(bottom, rect->bottom);
    }
    // Whole rows lie end to end: one fill for all of them.
    if (left == 0 && right == target->width && top < bottom) {
        uint32_t* start = target->Row(top);
        std::fill(start, start + static_cast<size_t>(bottom - top) * right, 0u);
        return 0;
    }
    for (int y = top; y < bottom; ++y)
        std::fill(target->Row(y) + left, target->Row(y) + std::max(left, right), 0u);
    return 0;
}
