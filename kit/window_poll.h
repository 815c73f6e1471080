// The window's events: read on every poll, except that a wait for the
// active window reads none within the millisecond it was last found
// active; and the last frame shown again while the window waits.
#ifndef VELMORA_KIT_WINDOW_POLL_H
#define VELMORA_KIT_WINDOW_POLL_H

#include "kit/backend.h"

// Reads the window's events once; a quit marks the kit closed.
BackendEvents KitPollWindow();

// Returns once the window is active; false when it was closed meanwhile.
// Shows the last frame again now and then while it waits. Within the
// millisecond of the last reading of the window's events it reads none.
bool KitAwaitActive();

// Shows the last frame again, whole.
void KitShowAgain();

// A new window: nothing is known of it yet.
void KitForgetActive();

#endif
