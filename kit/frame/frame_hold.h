// The hold: once the game has shown the same frame for the same keys
// several passes in a row, the kit stops running passes until something
// arrives that could change it, as it already does while the window is
// inactive.
//
// What it relies on: what a pass draws and does depends only on the keys
// and on the game's own state, never on a clock or a count of frames, and
// with the keys unchanged that state stops changing. The game's does within
// two passes: the first pass with new keys acts on them and disarms its
// ready flags, the second may act once more on a flag the first left armed
// (a held Right after Left moved the marker off the edge), and from then on
// nothing moves; the frame of the pass after that is the first that is sure
// to be repeated for good. The kit holds after kSteadyPasses = 3 passes that
// each repeated the keys and the frame of the pass before, so after four
// alike: one pass more than the game needs. A game that animates by
// counting frames, or blinks every so many of them, must not be held:
// VELMORA_HOLD=off in the environment turns the hold off for the run
// (FrameHoldSetEnabled in kit/frame/frame_switches.h is the same switch).
#ifndef VELMORA_KIT_FRAME_FRAME_HOLD_H
#define VELMORA_KIT_FRAME_FRAME_HOLD_H

constexpr int kSteadyPasses = 3;

// PlatformInit: nothing counted yet; reads the switch.
void FrameHoldStart();

// PresentFrame, once the frame is sent: counts the pass just shown and,
// when it is the kSteadyPasses-th alike, waits until a key changes, the
// window stops being active or is closed; an exposed window is given the
// frame again meanwhile, and keys that come back unchanged (auto-repeat)
// wait on. true when it waited: the next pass is then due at once.
bool FrameHoldAfterPresent(bool frameUnchanged);

#endif
