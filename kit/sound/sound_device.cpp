#include "kit/sound/sound_device.h"

#include "kit/backend.h"
#include "kit/log.h"
#include "kit/sound/mixer.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// A lost device is looked for again this often while something would play.
constexpr int kRetryMs = 2000;
// Nothing has played for this long: the device is closed, so that neither
// its thread nor the sound server wakes for silence.
constexpr uint64_t kIdleCloseMs = 1000;
// How often an open device is looked at.
constexpr int kWatchMs = 500;
// An opening this much later than sound was first wanted is said to be late.
constexpr uint64_t kLateMs = 1000;

// Never destroyed: a keeper left stuck in its device at the end may wake
// and signal while the process is already exiting.
std::mutex& keeperLock = *new std::mutex;
std::condition_variable& wakeUp = *new std::condition_variable;
std::condition_variable& ended = *new std::condition_variable;
bool woken = false;
bool stopping = false;
bool finished = true;
std::thread keeper;

// Straight into the log: the game's thread may be waiting for a key.
void Note(const std::string& line) { LogLine("%s", line.c_str()); }

bool Busy() {
    BackendLockAudio();
    const bool busy = MixerBusy();
    BackendUnlockAudio();
    return busy;
}

struct Device {
    bool open = false;
    bool tried = false;
    bool failNoted = false;
    // Sound that was being heard stopped reaching a device at lostAtMs:
    // plays go on by that much when one opens, as the music is the
    // background of the run. A device that has not opened yet, or was
    // closed while nothing played, has lost nothing: what waits for it
    // begins at its first sample.
    bool lost = false;
    uint64_t lostAtMs = 0;
    // Since when an opening has been tried for, while not lost.
    bool waiting = false;
    uint64_t waitingSinceMs = 0;
    uint64_t nextTryMs = 0;
    uint64_t busyAtMs = 0;
};

void TryOpen(Device& d, uint64_t now) {
    d.tried = true;
    if (!d.lost && !d.waiting) {
        d.waiting = true;
        d.waitingSinceMs = now;
    }
    AudioFormat format{};
    std::string report;
    if (!BackendOpenAudio(&format, &report)) {
        if (!d.failNoted) Note(report + "; trying again every 2 s while sound plays");
        d.failNoted = true;
        d.nextTryMs = now + kRetryMs;
        return;
    }
    const uint64_t back = BackendTicksMs();
    BackendLockAudio();
    MixerSetDevice(format);
    if (d.lost) MixerResumeFrom(d.lostAtMs);
    BackendUnlockAudio();
    BackendPlayAudio();
    Note(report);
    char line[128];
    if (d.lost) {
        std::snprintf(line, sizeof line, "sound is back after %.1f s, at the run's time",
                      static_cast<double>(back - d.lostAtMs) / 1000);
        Note(line);
    } else if (back - d.waitingSinceMs >= kLateMs) {
        std::snprintf(line, sizeof line,
                      "sound starts %.1f s late, each sound from its first sample",
                      static_cast<double>(back - d.waitingSinceMs) / 1000);
        Note(line);
    }
    d.open = true;
    d.lost = false;
    d.waiting = false;
    d.failNoted = false;
    d.busyAtMs = back;
}

// One look; how long to sleep before the next, -1 until woken.
int Look(Device& d) {
    const uint64_t now = BackendTicksMs();
    const bool busy = Busy();
    if (!d.open) {
        // Nothing to go on with: a play started later begins at its start.
        if (!busy) d.lost = d.waiting = false;
        if ((busy || !d.tried) && now >= d.nextTryMs) TryOpen(d, now);
        if (d.open) return kWatchMs;
        if (!busy) return -1;
        return static_cast<int>(d.nextTryMs > now ? d.nextTryMs - now : 0);
    }
    std::string reason;
    uint64_t lastHeard = now;
    if (BackendAudioLost(&reason, &lastHeard)) {
        Note("sound lost: " + reason);
        BackendCloseAudio();
        d.open = false;
        d.lost = true;
        d.lostAtMs = lastHeard;
        d.nextTryMs = BackendTicksMs() + kRetryMs;
        return kRetryMs;
    }
    if (busy) {
        d.busyAtMs = now;
    } else if (now - d.busyAtMs >= kIdleCloseMs) {
        BackendCloseAudio();
        d.open = false;
        Note("sound paused: nothing plays");
        return -1;
    }
    return kWatchMs;
}

void Run() {
    Device device;
    std::unique_lock<std::mutex> lock(keeperLock);
    while (!stopping) {
        woken = false;
        lock.unlock();
        const int sleepMs = Look(device);
        lock.lock();
        const auto awake = [] { return stopping || woken; };
        if (sleepMs < 0)
            wakeUp.wait(lock, awake);
        else
            wakeUp.wait_for(lock, std::chrono::milliseconds(sleepMs), awake);
    }
    lock.unlock();
    if (device.open) BackendCloseAudio();
    BackendAudioThreadEnds();
    lock.lock();
    finished = true;
    ended.notify_all();
}

}  // namespace

bool SoundDeviceStart() {
    std::lock_guard<std::mutex> guard(keeperLock);
    // Running already, or one left behind stuck in its device still is.
    if (!finished) return keeper.joinable();
    if (keeper.joinable()) keeper.join();
    stopping = false;
    woken = false;
    finished = false;
    try {
        keeper = std::thread(Run);
    } catch (const std::system_error&) {
        finished = true;
        return false;
    }
    return true;
}

void SoundDeviceWake() {
    {
        std::lock_guard<std::mutex> guard(keeperLock);
        woken = true;
    }
    wakeUp.notify_one();
}

bool SoundDeviceStop(int boundMs) {
    std::unique_lock<std::mutex> lock(keeperLock);
    if (!keeper.joinable()) return true;
    stopping = true;
    wakeUp.notify_one();
    if (!ended.wait_for(lock, std::chrono::milliseconds(boundMs), [] { return finished; })) {
        // Stuck inside the device: the process ends around it.
        keeper.detach();
        return false;
    }
    lock.unlock();
    keeper.join();
    return true;
}
