// The kit's software mixer: a fixed set of voices, each playing one clip
// through a read-ahead ring of its own, converted to the device's rate and
// channels as it mixes and summed with saturation into the device's
// buffer. Everything here runs under the backend's audio lock; nothing
// allocates and nothing waits on a file: the feeder (kit/sound/sound_feeder.h)
// fills the rings between the mixer's calls.
#ifndef VELMORA_KIT_SOUND_MIXER_H
#define VELMORA_KIT_SOUND_MIXER_H

#include "kit/backend.h"
#include "kit/files/byte_source.h"
#include "kit/sound/sound_ring.h"
#include "kit/sound/wave_decode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kMixerVoices = 32;
// A ring per play buffer: four seconds of the sound, twice what a sound
// server asks for at a time, but no less than kMixerRingBytes and no more
// than kMixerRingMostBytes (a file of many channels at a high rate).
constexpr int kMixerRingMs = 4000;
constexpr size_t kMixerRingBytes = 64 * 1024;
constexpr size_t kMixerRingMostBytes = 2 * 1024 * 1024;
size_t MixerRingBytes(const WaveFormat& format);

// One loaded sound: where its frames are and a ring for each of its play
// buffers. It must outlive every play of it (MixerStopClip before freeing
// it, with the feeder kept out: SoundFeederForget).
struct MixerClip {
    MixerClip(std::string name, const WaveLayout& layout, std::unique_ptr<ByteSource> source,
              int plays, size_t ringBytes = 0);  // 0: MixerRingBytes
    std::string name;                            // for the log
    WaveLayout layout;
    std::unique_ptr<ByteSource> source;  // read by the feeder alone
    std::vector<SoundRing> rings;

    size_t RingBytes() const { return rings.empty() ? 0 : rings[0].Bytes(); }
};

// Stops everything, clears the starving count and sets the device's
// format; channels 0 silences the mixer until it is set again.
void MixerReset(const AudioFormat& device);
// A device of another format takes over: every play goes on from the file
// frame it had reached. Nothing plays on while no device pulls, so a play
// started before the device opens begins at its first frame.
void MixerSetDevice(const AudioFormat& device);
// frames device frames went by unheard (the device was gone): every play
// goes on as if they had played; a play that ends meanwhile is over.
// Fewer than none: frames that were mixed but never heard are played again.
void MixerSkip(int64_t frames);
// Nothing has been heard since sinceMs (BackendTicksMs): at its next
// call the device's mixing first skips what has gone by since then, so
// that a device that waits before it pulls does not put the music behind.
void MixerResumeFrom(uint64_t sinceMs);
// Makes that skip now rather than at the next mixing; true when one was
// due (the rings then want reading before the plays are mixed).
bool MixerCatchUp();
// Whether anything plays or waits to play.
bool MixerBusy();
// The device's rate as last set, 0 while silenced.
uint64_t MixerRate();

// Starts the clip in one of its play buffers. With fromStart false a play
// already running goes on where it is, taking the new loop setting. When
// all its buffers are busy the oldest play starts over. Returns a ticket
// for MixerPlaying, 0 when nothing plays (mixer silenced).
uint64_t MixerPlay(MixerClip* clip, bool loop, bool fromStart);
bool MixerPlaying(uint64_t ticket);
void MixerStopClip(const MixerClip* clip);

// The device's callback: overwrites frames x channels samples. Before
// MixerReset has set a channel count it writes nothing, so the backend clears
// the buffer first.
void KitMixAudio(int16_t* out, int frames);

// Output frames a playing sound went silent for because its ring ran dry.
uint64_t MixerStarvedFrames();

// The feeder's side. A request names frames of a clip's file for one ring;
// its answer is committed only if that play is still where it was asked.
struct MixerFeed {
    MixerClip* clip = nullptr;
    SoundRing* ring = nullptr;
    uint64_t generation = 0;
    uint64_t at = 0;         // the ring's NextRead() when asked
    uint64_t fileFrame = 0;  // where in the file to read
    uint64_t frames = 0;
};
// The play whose ring holds least, when one wants at most maxBytes of frames.
bool MixerNextFeed(size_t maxBytes, MixerFeed* feed);
// frames of feed were read into bytes; gone: the file gave no more. false
// when the play has moved on meanwhile and the frames are dropped.
bool MixerCommitFeed(const MixerFeed& feed, const unsigned char* bytes, uint64_t frames, bool gone);
// Milliseconds until a ring will want frames, 0 when one does now, -1 when
// none ever will until something starts.
int MixerFeedDueMs();

#endif
