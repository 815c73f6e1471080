// The monotonic clock in nanoseconds and a sleep until a time on it, for
// the SDL backend's pacer and the bare SDL programs it is measured against,
// so that both wait alike.
#ifndef VELMORA_KIT_BACKENDS_MONOTONIC_CLOCK_H
#define VELMORA_KIT_BACKENDS_MONOTONIC_CLOCK_H

#include <time.h>

#include <cerrno>
#include <cstdint>

constexpr int64_t kNsPerSecond = 1000000000;

inline int64_t MonotonicNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

// A signal does not cut the sleep short.
inline void SleepUntilNs(int64_t deadline) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(deadline / kNsPerSecond);
    until.tv_nsec = static_cast<long>(deadline % kNsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

#endif
