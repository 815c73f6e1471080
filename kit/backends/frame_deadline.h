// When the next frame is due, for the real backends' pacers. Times are in
// whatever unit the backend's clock counts; 0 means no frame shown yet.
#ifndef VELMORA_KIT_BACKENDS_FRAME_DEADLINE_H
#define VELMORA_KIT_BACKENDS_FRAME_DEADLINE_H

#include <cstdint>

inline int64_t NextFrameDeadline(int64_t deadline, int64_t now, int64_t period) {
    // No refresh has been waited for yet: the count starts here, so the
    // game's first picture is not held back a period.
    if (deadline == 0) return now;
    // Adding the period (not "now + period") keeps the rate exact; after a
    // stall of more than a frame the count starts afresh instead of rushing.
    deadline += period;
    if (now - deadline > period) deadline = now;
    return deadline;
}

#endif
