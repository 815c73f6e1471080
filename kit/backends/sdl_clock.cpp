// The backend's clock, sleeps and frame pacing.
#include "kit/backend.h"
#include "kit/backends/frame_deadline.h"
#include "kit/backends/monotonic_clock.h"
#include "kit/backends/sdl_backend_state.h"

#include <cstdint>

namespace {

int64_t period = kNsPerSecond / 60;
int64_t deadline = 0;  // 0: no frame shown yet

}  // namespace

void SdlPacerStart(int hz) {
    // An hz of zero or less counts as 60, which also keeps the division from zero.
    period = kNsPerSecond / (hz > 0 ? hz : 60);
    deadline = 0;
}

void SdlPacerWait() {
    const int64_t now = MonotonicNowNs();
    deadline = NextFrameDeadline(deadline, now, period);
    // The deadline is an absolute time, so work done since the last call shortens the sleep.
    if (deadline > now) SleepUntilNs(deadline);
}

uint64_t BackendTicksMs() { return static_cast<uint64_t>(MonotonicNowNs() / 1000000); }

void BackendSleepMs(int ms) {
    // Widened before multiplying: 3000 ms is 3,000,000,000 ns, too large for a 32-bit int.
    if (ms > 0) SleepUntilNs(MonotonicNowNs() + static_cast<int64_t>(ms) * 1000000);
}
