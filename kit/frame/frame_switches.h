// The frame path's two switches, retained lists and the hold, flipped within
// one kit start so that one way of showing frames can be held against the
// other (tests, fuzz targets, benchmarks). The game has no way to either.
#ifndef VELMORA_KIT_FRAME_FRAME_SWITCHES_H
#define VELMORA_KIT_FRAME_FRAME_SWITCHES_H

// false draws every operation at once and sends every frame whole, as a
// kit without lists would. What is known of the screen is forgotten.
void FrameSetRetained(bool retained);

// The hold's switch, as PlatformInit set it from VELMORA_HOLD. Counting
// starts afresh.
void FrameHoldSetEnabled(bool enabled);

#endif
