// Start, frames and end of the kit.
#include "platform/platform.h"

#include "kit/backend.h"
#include "kit/frame/frame_present.h"
#include "kit/handles.h"
#include "kit/kit_state.h"
#include "kit/log.h"
#include "kit/sound/sound.h"
#include "kit/standard_streams.h"
#include "kit/text_encoding.h"
#include "kit/window_poll.h"

#include <cstdlib>
#include <cstring>

namespace {

// The shutdown up to the backend's part.
void EndAllButBackend() {
    Kit().ending = true;
    FramePresentEnd();
    LogLine("kit ending");
    SoundStop();
    HandleReleaseAll();
}

}  // namespace

int ChangeWindowMode(int windowed) {
    Kit().windowed = windowed != 0;
    return 0;
}

int PlatformInit() {
    KitState& kit = Kit();
    if (kit.started) return 0;
    KitSecureStandardStreams();
    BackendCatchQuitSignals();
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
    FramePresentStart();
    KitForgetActive();
    kit.target = &kit.backBuffer;
    kit.closed = false;
    kit.ending = false;
    kit.started = true;
    SoundStart();
    LogLine("kit started");
    return 0;
}

int PlatformEnd() {
    KitState& kit = Kit();
    if (!kit.started) return 0;
    EndAllButBackend();
    BackendClose();
    kit.started = false;
    kit.ending = false;
    kit.target = nullptr;
    kit.backBuffer = Surface();
    LogLine("kit ended");
    LogEnd();
    return 0;
}

void KitEndWithoutBackend() {
    KitState& kit = Kit();
    if (!kit.started) {
        LogLine("no window could be opened; the kit does not start");
    } else {
        if (!kit.ending) EndAllButBackend();
        LogLine("kit ended");
    }
    LogEnd();
    std::_Exit(0);
}

int SelectDrawTarget(int target) {
    KitState& kit = Kit();
    if (!kit.started || target != kBackBuffer) return -1;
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

int PumpMessages() {
    if (!Kit().started) return -1;
    SoundLogNotes();
    return KitAwaitActive() ? 0 : -1;
}
