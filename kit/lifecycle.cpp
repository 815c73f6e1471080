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

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Who writes the log's last lines: the game's own end, or the backend's
// bound on a quit that came to nothing. The other one keeps out.
enum End { kRunning, kEndingInOrder, kEndingOverdue };
std::atomic<int> end{kRunning};
// Kit().started as the backend's thread may read it.
std::atomic<bool> startedForEnd{false};

bool ClaimEnd(End how) {
    int running = kRunning;
    return end.compare_exchange_strong(running, how);
}

// The other end has the log and ends the process at once.
[[noreturn]] void WaitForTheOtherEnd() {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// The shutdown up to the backend's part; false when the audio device was
// left behind still open.
bool EndAllButBackend() {
    Kit().ending = true;
    FramePresentEnd();
    LogLine("kit ending");
    const bool soundClosed = SoundStop();
    HandleReleaseAll();
    return soundClosed;
}

// A start that went no further than the log's kept lines still leaves them
// in a Log.txt. Only the game's own thread may end the kit's parts: from
// another, the process ends around them.
[[noreturn]] void EndProcessWithLog(bool onGameThread) {
    LogStartIfKept();
    if (!startedForEnd) {
        LogLine("no window could be opened; the kit does not start");
    } else {
        if (onGameThread && !Kit().ending) EndAllButBackend();
        LogLine("kit ended");
    }
    LogEnd();
    std::_Exit(0);
}

}  // namespace

int ChangeWindowMode(int windowed) {
    Kit().windowed = windowed != 0;
    return 0;
}

int PlatformInit() {
    KitState& kit = Kit();
    if (kit.started) return 0;
    end = kRunning;
    KitSecureStandardStreams();
    BackendCatchQuitSignals();
    // Checked before the log starts: the log belongs to the copy that runs.
    // What the check has to say waits for the log.
    LogKeepUntilStart();
    if (!BackendClaimInstance()) {
        LogLine("another copy is already running; not starting");
        // The running copy's Log.txt is not this one's to write.
        LogEnd();
        end = kEndingInOrder;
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
    startedForEnd = true;
    SoundStart();
    LogLine("kit started");
    return 0;
}

int PlatformEnd() {
    KitState& kit = Kit();
    if (!kit.started) return 0;
    // With the audio device left behind, its thread may still be inside
    // the audio library, which closing the backend or the libraries' exit
    // handlers would tear down under it: the process ends here instead and
    // takes the window with it.
    const bool soundClosed = EndAllButBackend();
    if (soundClosed) BackendClose();
    if (!ClaimEnd(kEndingInOrder)) WaitForTheOtherEnd();
    kit.started = false;
    startedForEnd = false;
    kit.ending = false;
    kit.target = nullptr;
    kit.backBuffer = Surface();
    LogLine("kit ended");
    LogEnd();
    if (!soundClosed) std::_Exit(0);
    return 0;
}

void KitEndWithoutBackend() {
    if (!ClaimEnd(kEndingInOrder)) WaitForTheOtherEnd();
    EndProcessWithLog(true);
}

void KitEndOverdue(const char* quit, int boundMs) {
    if (!ClaimEnd(kEndingOverdue)) return;
    LogLine("%s came %d ms ago and the game has not ended; ending without the backend", quit,
            boundMs);
    EndProcessWithLog(false);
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
