// Loaded sounds and the kit's side of the audio device.
#ifndef VELMORA_KIT_SOUND_H
#define VELMORA_KIT_SOUND_H

// PlatformInit: opens the audio device; without one the game runs silently.
void SoundStart();
// PlatformEnd, before the handles are released: stops all sound and closes
// the device.
void SoundStop();

#endif
