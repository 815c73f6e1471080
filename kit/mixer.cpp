/*
 * Mixes 16-bit clips into one interleaved output from a fixed set of voices. A play puts a clip in
 * a voice and hands back a ticket; each mixing call then adds the next samples of the busy voices
 * into a 32-bit sum, clamps it and frees the voices whose clip has run out. Nothing plays until a
 * reset has given a channel count above zero. Voices only point at the caller's clips, so a clip
 * must be stopped here before it is freed. The state is shared without a lock, so calls must not
 * overlap.
 */
#include "kit/mixer.h"

#include <algorithm>

namespace {

struct Voice {
    const MixerClip* clip = nullptr;  // nullptr: free
    size_t position = 0;              // next sample to play
    bool loop = false;
    uint64_t ticket = 0;              // larger is newer
};

struct Mixer {
    int channels = 0;
    uint64_t lastTicket = 0;  // never reset, so an old ticket never matches again
    Voice voices[kMixerVoices];
};

Mixer mixer;

size_t ClipChannels(const MixerClip& clip) {
    return clip.mono ? 1 : static_cast<size_t>(mixer.channels);
}

// Whole frames only, so a position is always at a frame's first sample.
size_t PlayableSamples(const MixerClip& clip) {
    const size_t channels = ClipChannels(clip);
    // Drops a partial last frame: 7 samples of a stereo clip count as 6. The divisor is zero for
    // such a clip before a reset, so MixerPlay checks the channels first.
    return clip.samples.size() / channels * channels;
}

uint64_t Start(Voice* voice, const MixerClip* clip, bool loop) {
    voice->clip = clip;
    voice->position = 0;
    voice->loop = loop;
    // Counting up first makes the first ticket 1, which leaves 0 to mean that nothing was started.
    voice->ticket = ++mixer.lastTicket;
    return voice->ticket;
}

Voice* Oldest(const MixerClip* clip) {
    Voice* oldest = nullptr;
    for (Voice& voice : mixer.voices) {
        if (clip && voice.clip != clip) continue;
        if (!oldest || voice.ticket < oldest->ticket) oldest = &voice;
    }
    return oldest;
}

// count is whole device frames. Each clip sample goes into `spread` device
// samples: all channels of the frame for a mono clip, else just its own.
void MixVoice(Voice* voice, int32_t* sum, size_t count) {
    const MixerClip& clip = *voice->clip;
    const std::vector<int16_t>& samples = clip.samples;
    const size_t length = PlayableSamples(clip);
    const size_t spread = clip.mono ? static_cast<size_t>(mixer.channels) : 1;
    const size_t wanted = count / spread;
    size_t done = 0;
    while (done < wanted && voice->clip) {
        // MixerPlay refuses empty clips, so this is at least 1 and even a very short loop gets to
        // the end of the chunk.
        const size_t take = std::min(wanted - done, length - voice->position);
        const int16_t* from = samples.data() + voice->position;
        int32_t* to = sum + done * spread;
        if (spread == 1) {
            for (size_t i = 0; i < take; ++i) to[i] += from[i];
        } else {
            for (size_t i = 0; i < take; ++i)
                for (size_t c = 0; c < spread; ++c) to[i * spread + c] += from[i];
        }
        done += take;
        voice->position += take;
        if (voice->position >= length) {
            if (voice->loop) {
                voice->position = 0;
            } else {
                *voice = Voice();
            }
        }
    }
}

}  // namespace

void MixerReset(int channels) {
    for (Voice& voice : mixer.voices) voice = Voice();
    mixer.channels = std::max(0, channels);
}

uint64_t MixerPlay(const MixerClip* clip, int maxPlays, bool loop, bool fromStart) {
    if (!clip || mixer.channels <= 0 || PlayableSamples(*clip) == 0) return 0;
    int busy = 0;
    Voice* newest = nullptr;
    for (Voice& voice : mixer.voices) {
        if (voice.clip != clip) continue;
        ++busy;
        if (!newest || voice.ticket > newest->ticket) newest = &voice;
    }
    // The clip goes on from where it is, under the same ticket; only its looping changes.
    if (!fromStart && newest) {
        newest->loop = loop;
        return newest->ticket;
    }
    // A limit below 1 counts as 1, so Oldest finds a voice of this clip to restart.
    if (busy >= std::max(1, maxPlays)) return Start(Oldest(clip), clip, loop);
    for (Voice& voice : mixer.voices) {
        if (!voice.clip) return Start(&voice, clip, loop);
    }
    // Every voice is taken by other sounds: the one playing longest gives way.
    return Start(Oldest(nullptr), clip, loop);
}

bool MixerPlaying(uint64_t ticket) {
    if (ticket == 0) return false;
    for (const Voice& voice : mixer.voices) {
        if (voice.clip && voice.ticket == ticket) return true;
    }
    return false;
}

void MixerStopClip(const MixerClip* clip) {
    for (Voice& voice : mixer.voices) {
        if (voice.clip == clip) voice = Voice();
    }
}

void KitMixAudio(int16_t* out, int frames) {
    const size_t channels = static_cast<size_t>(mixer.channels);
    if (!out || frames <= 0 || channels == 0) return;
    constexpr size_t kChunk = 1024;
    // MixVoice needs whole frames: with 6 channels a chunk is 1020 samples, not 1024.
    const size_t step = kChunk / channels * channels;
    const size_t total = static_cast<size_t>(frames) * channels;
    int32_t sum[kChunk];
    for (size_t done = 0; done < total; done += step) {
        const size_t count = std::min(step, total - done);
        std::fill(sum, sum + count, 0);
        for (Voice& voice : mixer.voices) {
            if (voice.clip) MixVoice(&voice, sum, count);
        }
        // Clamped once all voices are in: 30000 + 10000 gives 32767 instead of wrapping round.
        for (size_t i = 0; i < count; ++i)
            out[done + i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], -32768, 32767));
    }
}
