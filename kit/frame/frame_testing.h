// The testing seam of the frame path: what tests, fuzz targets and
// benchmarks change of it within one kit start, to hold one way of showing
// frames against another. The game has no way to either.
#ifndef VELMORA_KIT_FRAME_FRAME_TESTING_H
#define VELMORA_KIT_FRAME_FRAME_TESTING_H

// false draws every operation at once and sends every frame whole, as a
// kit without lists would. What is known of the screen is forgotten.
void FrameSetRetained(bool retained);

// The hold's switch, as PlatformInit set it from VELMORA_HOLD. Counting
// starts afresh.
void FrameHoldSetEnabled(bool enabled);

#endif
