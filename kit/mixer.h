// The kit's software mixer: a fixed set of voices, each playing one clip,
// summed with saturation into the device's buffer. Everything here runs
// under the backend's audio lock; nothing allocates.
#ifndef VELMORA_KIT_MIXER_H
#define VELMORA_KIT_MIXER_H

#include <cstddef>
#include <cstdint>
#include <vector>

// One loaded sound: interleaved samples in the device's format, or mono ones
// that every channel of the device plays alike, which takes half the memory
// of a mono file made stereo. It must outlive every play of it
// (MixerStopClip before freeing it).
struct MixerClip {
    std::vector<int16_t> samples;
    bool mono = false;
};

constexpr int kMixerVoices = 32;

// Stops everything and sets the device's channel count; 0 silences the mixer
// until it is set again.
void MixerReset(int channels);

// Starts the clip in one of at most maxPlays voices of its own. With
// fromStart false a play already running goes on where it is, taking the new
// loop setting. When all its voices are busy the oldest play starts over.
// Returns a ticket for MixerPlaying, 0 when nothing plays (empty clip,
// mixer silenced).
uint64_t MixerPlay(const MixerClip* clip, int maxPlays, bool loop, bool fromStart);
bool MixerPlaying(uint64_t ticket);
void MixerStopClip(const MixerClip* clip);

// The device's callback: overwrites frames x channels samples. Before
// MixerReset has set a channel count it writes nothing, so the backend clears
// the buffer first.
void KitMixAudio(int16_t* out, int frames);

#endif
