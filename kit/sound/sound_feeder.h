// The feeder: reads ahead for every playing sound on a thread of its own,
// so that the mixing thread never waits for the disk and the music goes on
// whatever the game thread is doing (a late frame, an inactive window).
//
// Four threads meet in sound: the game's, this feeder, the device keeper
// (kit/sound/sound_device.cpp) and the backend's mixing thread. Locks, always
// taken in this order:
//   feeding (held through a read) -> the backend's audio lock -> noteLock;
// the feeder takes all three (and so does a device that runs the round
// itself, SoundFeedRound), the game's thread the first two when a sound
// is freed (SoundFeederForget); the last two are held for moments, never
// across a read or a device call.
// The feeder's and the keeper's own wake locks (kit/sound/woken_thread.h)
// guard only their flags and are held with no other lock. The log's lock (kit/log.cpp) is
// taken holding nothing else, or noteLock alone while the notes are
// written: the feeder writes its own after each round, and the game's
// thread drains what is left before it relies on them (SoundLogNotes); the
// device keeper logs its own lines at once.
#ifndef VELMORA_KIT_SOUND_SOUND_FEEDER_H
#define VELMORA_KIT_SOUND_SOUND_FEEDER_H

#include "kit/sound/mixer.h"

#include <string>
#include <vector>

// false when no thread can be started.
bool SoundFeederStart();
void SoundFeederStop();
// A play started or changed: look at the rings now.
void SoundFeederWake();

// One round, on the calling thread: fills every ring that wants frames.
// Milliseconds until the next round is due, -1 when none is until a play
// starts. The feeder thread runs it; tests call it themselves.
int SoundFeedRound();

// Stops every play of the clip once no read for it is under way, so that
// the clip can be freed.
void SoundFeederForget(const MixerClip* clip);

// Lines for the log about plays the feeder ended (a file that shrank or
// went away): written to the log (by the feeder after each round, and by
// whoever must see them now), or taken unwritten by a test.
void SoundFeederLogNotes();
std::vector<std::string> SoundFeederTakeNotes();

#endif
