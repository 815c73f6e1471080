// The frame room: the drawing calls (draw_image.cpp, draw_line.cpp,
// draw_text.cpp, clear_target.cpp check, bound and record them here), the
// lists, the damage, the present and the hold. It calls down into draw/ to
// rasterise and into the backend to present; of the core, the state, the
// log, the handles and, for the hold, the window's events and the keys.
//
// The retained frame. The game draws every frame whole, each pass; the kit
// records each checked operation instead of drawing it (here), compares the
// new list with the list of the frame on screen (FindDamage,
// kit/frame/frame_list.h), merges what differs into at most kMaxDamageRects
// rectangles (kit/frame/frame_damage.h), replays the new list clipped to each of
// them into the back buffer (ReplayInto), and PresentFrame sends only those
// rectangles (kit/frame/frame_present.cpp) to the backend, which enlarges them into
// the window (kit/backends/scaled_copy.h). A frame with nothing to compare with (the
// window's first, the one after a frame the lists did not describe) goes
// whole; one the lists cannot hold (over their caps, pixels written behind
// their back) is drawn as it goes and goes whole. Whoever reads the back
// buffer mid-frame gets the pixels that drawing each operation at once
// gives. A present that found no damage lets the hold (kit/frame/frame_hold.h)
// count the pass as alike.
#ifndef VELMORA_KIT_FRAME_FRAME_RECORD_H
#define VELMORA_KIT_FRAME_FRAME_RECORD_H

#include "kit/draw/surface.h"
#include "kit/frame/frame_list.h"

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

#endif
