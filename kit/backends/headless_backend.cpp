/*
 * Plays a script in place of a real system: the tick counter selects the current HeadlessTick, and
 * both polling and key reading answer from it. Presents and waits advance the counter, so
 * everything read between two of them sees the same tick. Until HeadlessConfigure supplies ticks,
 * each poll reports a quit. The state is shared file-wide and the audio lock functions do nothing,
 * so nothing here guards it against a second thread.
 */
#include "kit/backend.h"
#include "kit/backends/headless.h"
#include "kit/log.h"

namespace {

HeadlessConfig config;
int tick = 0;
int presents = 0;
std::vector<int> firstPictureCalls;  // the present count at each BackendFirstPictureSent
std::vector<KitRect> lastSent;
std::vector<int> heldTicks;
std::vector<StickLatch> latches;  // by controller, as the real backends keep them
bool mustResend = false;          // an exposure was reported: the next present goes whole

// Null once the script has run out, which polling reports as a quit and key reading as no keys
// held.
const HeadlessTick* Current() {
    if (tick < 0 || static_cast<size_t>(tick) >= config.ticks.size()) return nullptr;
    return &config.ticks[static_cast<size_t>(tick)];
}

}  // namespace

void HeadlessConfigure(HeadlessConfig newConfig) {
    config = std::move(newConfig);
    tick = 0;
    presents = 0;
    firstPictureCalls.clear();
    lastSent.clear();
    heldTicks.clear();
    latches.clear();
    mustResend = false;
}

int HeadlessCurrentTick() { return tick; }
int HeadlessPresentCount() { return presents; }
const std::vector<int>& HeadlessFirstPictureCalls() { return firstPictureCalls; }
const std::vector<KitRect>& HeadlessLastSent() { return lastSent; }
const std::vector<int>& HeadlessHeldTicks() { return heldTicks; }

void BackendCatchQuitSignals() {}

bool BackendClaimInstance() { return !config.otherCopyRunning; }

bool BackendOpenWindow(int, int) {
    if (config.noDisplay) {
        LogLine("no display: the headless backend was told to have none");
        return false;
    }
    return true;
}

void BackendSetTitle(const char*) {}

bool BackendPresent(const uint32_t* pixels, int width, int height, const KitRect* rects,
                    int count) {
    // After an exposure the whole frame is recorded, even when count is 0.
    if (mustResend)
        lastSent.assign(1, KitRect{0, 0, width, height});
    else
        lastSent.assign(rects, rects + count);
    mustResend = false;
    ++presents;
    if (config.onPresent) config.onPresent(presents, pixels);
    // Advanced after the callback, so HeadlessCurrentTick inside onPresent still gives the tick
    // being presented.
    ++tick;
    return true;
}

void BackendAwaitRefresh() {}

void BackendFirstPictureSent() { firstPictureCalls.push_back(presents); }

BackendEvents BackendPollEvents() {
    const HeadlessTick* now = Current();
    BackendEvents events{};
    events.quit = !now || now->close;
    events.active = now && !now->inactive;
    events.exposed = now && now->exposed;
    // Kept until the next present, so a later poll without an exposure does not lose it.
    mustResend = mustResend || events.exposed;
    return events;
}

void BackendWaitEvents(int timeoutMs) {
    // Only an endless wait is recorded as held; a timed one just passes a tick.
    if (timeoutMs == kBackendWaitForever) {
        heldTicks.push_back(tick);
        if (config.onHeld) config.onHeld(tick);
    }
    ++tick;
}

void BackendReadKeys(unsigned char keys[256]) {
    const HeadlessTick* now = Current();
    for (int i = 0; i < 256; ++i) keys[i] = now ? now->keys[static_cast<size_t>(i)] : 0;
    const size_t pads = now ? now->pads.size() : 0;
    if (latches.size() < pads) latches.resize(pads);
    // Runs over all latches, not just the connected pads, so a controller that drops out starts
    // again with its stick unpushed.
    for (size_t i = 0; i < latches.size(); ++i) {
        if (i < pads)
            PadKeys(now->pads[i], &latches[i], keys);
        else
            latches[i] = StickLatch();
    }
}

// Sixty ticks a second; multiplying first keeps the rounding from adding up: ticks 1, 2 and 3 give
// 16, 33 and 50 ms.
uint64_t BackendTicksMs() { return static_cast<uint64_t>(tick) * 50 / 3; }
void BackendSleepMs(int) {}

bool BackendHasAudio(std::string* reason) {
    *reason = "no audio device: the headless backend plays no sound";
    return false;
}

bool BackendOpenAudio(AudioFormat*, std::string* report) {
    *report = "no audio device: the headless backend plays no sound";
    return false;
}

void BackendPlayAudio(bool) {}
bool BackendAudioLost(std::string*, uint64_t*) { return false; }
void BackendAudioThreadEnds() {}

void BackendLockAudio() {}
void BackendUnlockAudio() {}
void BackendCloseAudio() {}
void BackendClose() {}
