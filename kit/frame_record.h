// The frame the game is drawing, kept as a list of operations and drawn at
// the present only where it differs from the frame on screen. Whoever reads
// the back buffer gets the pixels that drawing each operation at once gives.
#ifndef VELMORA_KIT_FRAME_RECORD_H
#define VELMORA_KIT_FRAME_RECORD_H

#include "kit/frame_list.h"
#include "kit/surface.h"

#include <cstdint>

// A checked operation, kept for the present or drawn at once; `text` holds
// a text operation's op.text.length bytes.
void FrameRecord(const FrameOp& op, const unsigned char* text);

// The back buffer as drawing every operation so far at once would have left
// it. Until the next present the frame is then drawn as it goes.
const Surface& FrameForReading();
// The same, for a caller that changes pixels itself: the next present sends
// the whole frame.
Surface& FrameForWriting();

// Brings the back buffer up to date for the present and finds what changed
// on screen; afterwards the back buffer is the frame on screen.
void FrameFinish(Damage* damage);

// The pixels on screen, for showing them again.
const uint32_t* FrameOnScreen();

// PlatformInit and PlatformEnd: nothing on screen, nothing kept.
void FrameForget();

// For tests and benchmarks: false draws every operation at once and sends
// every frame whole, as a kit without lists would.
void FrameSetRetained(bool retained);

#endif
