// The audio device, kept by a thread of its own: opened beside the start-up,
// closed while nothing plays and opened again when something does, watched,
// and tried again from time to time when it is lost. Any call into the
// device can wait as long as a sound server that does not answer, so the
// game's thread waits for this one only within a bound.
#ifndef VELMORA_KIT_SOUND_SOUND_DEVICE_H
#define VELMORA_KIT_SOUND_SOUND_DEVICE_H

// false when no thread can be started.
bool SoundDeviceStart();
// Something started playing, or the device may have gone: look now.
void SoundDeviceWake();
// Closes the device and ends the thread; false when they have not ended
// within boundMs and are left behind, for the process to end without them.
bool SoundDeviceStop(int boundMs);

#endif
