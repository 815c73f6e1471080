// The sound room: loaded sounds and their operations (sound.cpp), the WAV
// decoder, the mixer and its rings, the feeder and the device keeper, each
// on a WokenThread. It calls files/ to read, the backend's audio through
// kit/backend.h, and of the core the state, the log, the handles and the
// window's events (a play that waits for its end). Only the backends'
// audio calls in from below: KitMixAudio, and waking the feeder and keeper.
//
// Loaded sounds and the kit's side of the audio device.
#ifndef VELMORA_KIT_SOUND_SOUND_H
#define VELMORA_KIT_SOUND_SOUND_H

// PlatformInit: starts the feeder and the device keeper, whose thread opens
// the device meanwhile; without a device the game runs silently.
void SoundStart();
// PlatformEnd, before the handles are released: stops all sound and has the
// device keeper close the device, waiting for it within a bound: false when
// the device was left behind, its thread perhaps still in the audio library.
bool SoundStop();

// PumpMessages, once a frame: what the feeder has to say (a file that shrank
// or went away) reaches the log while the game runs, not only at its end.
void SoundLogNotes();

#endif
