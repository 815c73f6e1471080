// The backend's clock, sleeps and frame pacing.
#include "kit/backend.h"
#include "kit/backends/frame_deadline.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"

#include <time.h>

#include <cerrno>
#include <cstdint>

namespace {

constexpr int64_t kNsPerSecond = 1000000000;

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

void SleepUntilNs(int64_t deadline) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / kNsPerSecond);
    until.tv_nsec = static_cast<long>(deadline % kNsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

int64_t period = kNsPerSecond / 60;
int64_t deadline = 0;  // 0: no frame shown yet

}  // namespace

void SdlPacerStart(int hz) {
    period = kNsPerSecond / (hz > 0 ? hz : 60);
    deadline = 0;
}

void SdlPacerWait() {
    const int64_t now = NowNs();
    // The first frame since the window opened has just gone up; the log's
    // time for it is the start-up time a player sees.
    if (deadline == 0) {
        if (!SdlWindow().frameShown) LogLine("first frame shown");
        SdlWindow().frameShown = true;
    }
    deadline = NextFrameDeadline(deadline, now, period);
    if (deadline > now) SleepUntilNs(deadline);
}

uint64_t BackendTicksMs() { return static_cast<uint64_t>(NowNs() / 1000000); }

void BackendSleepMs(int ms) {
    if (ms > 0) SleepUntilNs(NowNs() + static_cast<int64_t>(ms) * 1000000);
}
