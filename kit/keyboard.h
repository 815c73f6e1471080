// The keys as the game reads them: the backend's reading, kept for every
// call made with the same reading of the window's events.
#ifndef VELMORA_KIT_KEYBOARD_H
#define VELMORA_KIT_KEYBOARD_H

// Reads the keyboard for the last reading of the window's events, unless
// that reading's keys are already known.
void KitReadKeys();

#endif
