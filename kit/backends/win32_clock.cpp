// The backend's clock, sleeps and frame pacing.
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"

#include <algorithm>
#include <cstdint>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

int64_t CounterHz() {
    static const int64_t hz = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<int64_t>(frequency.QuadPart);
    }();
    return hz;
}

int64_t Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<int64_t>(now.QuadPart);
}

HANDLE timer = nullptr;
UINT timerPeriodMs = 0;  // what timeBeginPeriod was given, 0 when not called
int64_t period = 0;      // in counter ticks
int64_t deadline = 0;    // 0: no frame shown yet

void SleepUntil(int64_t until) {
    const int64_t left = until - Now();
    if (left <= 0) return;
    const int64_t hundredNs = left * 10000000 / CounterHz();
    if (timer) {
        LARGE_INTEGER due;
        due.QuadPart = -hundredNs;  // negative: relative to now
        // A timer that never fires must not stop the game for good.
        const DWORD limitMs = static_cast<DWORD>(hundredNs / 10000 + 100);
        if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) &&
            WaitForSingleObject(timer, limitMs) != WAIT_FAILED)
            return;
    }
    Sleep(static_cast<DWORD>(hundredNs / 10000));
}

}  // namespace

void Win32PacerStart(int hz) {
    Win32PacerStop();
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) == MMSYSERR_NOERROR) {
        const UINT finest = std::max<UINT>(1, caps.wPeriodMin);
        if (timeBeginPeriod(finest) == TIMERR_NOERROR) timerPeriodMs = finest;
    }
    // The high-resolution kind exists from Windows 10 1803 on.
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                   TIMER_ALL_ACCESS);
    if (!timer) timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    period = CounterHz() / (hz > 0 ? hz : 60);
    deadline = 0;
}

void Win32PacerWait() {
    const int64_t now = Now();
    // Adding the period (not "now + period") keeps the rate exact; after a
    // stall of more than a frame the count starts afresh instead of rushing.
    // The first frame waits for nothing: the count starts with it.
    if (deadline == 0) {
        deadline = now;
        return;
    }
    deadline += period;
    if (now - deadline > period) deadline = now;
    SleepUntil(deadline);
}

void Win32PacerStop() {
    if (timer) CloseHandle(timer);
    timer = nullptr;
    if (timerPeriodMs != 0) timeEndPeriod(timerPeriodMs);
    timerPeriodMs = 0;
}

uint64_t BackendTicksMs() {
    const int64_t now = Now();
    const int64_t hz = CounterHz();
    return static_cast<uint64_t>(now / hz * 1000 + now % hz * 1000 / hz);
}

void BackendSleepMs(int ms) {
    if (ms > 0) Sleep(static_cast<DWORD>(ms));
}
