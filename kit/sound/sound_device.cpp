#include "kit/sound/sound_device.h"

#include "kit/backend.h"
#include "kit/log.h"
#include "kit/sound/mixer.h"
#include "kit/sound/woken_thread.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// A lost device is looked for again this often while something would play.
constexpr int kRetryMs = 2000;
// Nothing has played for this long: the device is closed, so that neither
// its thread nor the sound server wakes for silence.
constexpr uint64_t kIdleCloseMs = 1000;
// How often an open device is looked at, unless it wakes the keeper itself.
constexpr int kWatchMs = 500;
// An opening this much later than sound was first wanted is said to be late.
constexpr uint64_t kLateMs = 1000;

// Never destroyed: a keeper left stuck in its device at the end may wake
// and signal while the process is already exiting.
WokenThread& keeper = *new WokenThread;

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
    // The open device says when it is lost or has played all (reportsLoss).
    bool tells = false;
    uint64_t heldMs = 0;
    bool wasBusy = false;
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
    BackendPlayAudio(d.lost);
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
    d.tells = format.reportsLoss;
    d.heldMs = static_cast<uint64_t>(std::max(0, format.heldMs));
    d.wasBusy = true;
    d.lost = false;
    d.waiting = false;
    d.failNoted = false;
    d.busyAtMs = back;
}

// Until the next look at an open device while sound plays.
int Watch(const Device& d) { return d.tells ? -1 : kWatchMs; }

// One look; how long to sleep before the next, -1 until woken.
int Look(Device& d) {
    const uint64_t now = BackendTicksMs();
    const bool busy = Busy();
    if (!d.open) {
        // Nothing to go on with: a play started later begins at its start.
        if (!busy) d.lost = d.waiting = false;
        if ((busy || !d.tried) && now >= d.nextTryMs) TryOpen(d, now);
        if (d.open) return Watch(d);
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
    // A device that tells was last looked at when it opened: its sound
    // ended now, when it woke the keeper.
    if (busy || (d.tells && d.wasBusy)) d.busyAtMs = now;
    d.wasBusy = busy;
    if (busy) return Watch(d);
    const uint64_t closeAtMs = d.busyAtMs + kIdleCloseMs + d.heldMs;
    if (now < closeAtMs) return static_cast<int>(closeAtMs - now);
    BackendCloseAudio();
    d.open = false;
    Note("sound paused: nothing plays");
    return -1;
}

}  // namespace

bool SoundDeviceStart() {
    // Each keeper its own: one left behind may still be in its device.
    auto device = std::make_shared<Device>();
    return keeper.Start([device] { return Look(*device); },
                        [device] {
                            if (device->open) BackendCloseAudio();
                            BackendAudioThreadEnds();
                        });
}

void SoundDeviceWake() { keeper.Wake(); }

bool SoundDeviceStop(int boundMs) { return keeper.Stop(boundMs); }
