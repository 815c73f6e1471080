// When the next frame is due, for the real backends' pacers. Times are in
// whatever unit the backend's clock counts; 0 means no frame shown yet.
#ifndef VELMORA_KIT_BACKENDS_FRAME_DEADLINE_H
#define VELMORA_KIT_BACKENDS_FRAME_DEADLINE_H

#include <cstdint>

inline int64_t NextFrameDeadline(int64_t deadline, int64_t now, int64_t period) {
    // Adding the period (not "now + period") keeps the rate exact; after a
    // stall of more than a frame the count starts afresh instead of rushing.
    deadline = deadline == 0 ? now + period : deadline + period;
    if (now - deadline > period) deadline = now;
    return deadline;
}

#endif
