/*
 * Mixes the playing sounds into the device's buffer, converting each from its file's rate, and
 * works out what must be read next to keep them going. MixerPlay ties a voice to one of its clip's
 * rings; KitMixAudio draws frames from the rings, while a feeder asks MixerNextFeed what to read
 * and hands the bytes to MixerCommitFeed. Freeing or skipping a voice raises its ring's
 * generation, so bytes read for the old place are refused. All of it shares one global mixer and
 * takes no lock here, so callers must keep these calls from overlapping.
 */
#include "kit/sound/mixer.h"

#include <algorithm>

namespace {

struct Voice {
    MixerClip* clip = nullptr;  // nullptr: free
    SoundRing* ring = nullptr;  // one of the clip's
    bool loop = false;
    uint64_t ticket = 0;  // larger is newer
    // Output frame outIndex of pass `pass` lies `fraction` device-rate
    // steps after file frame `before`; stepping keeps the exact position
    // outIndex * fileRate / deviceRate without dividing anew each frame.
    uint64_t pass = 0;
    uint64_t outIndex = 0;
    uint64_t outTotal = 0;  // output frames of one pass
    uint64_t before = 0;
    uint64_t fraction = 0;
    bool primed = false;  // has played a frame: running dry now is starving
};

struct Mixer {
    int channels = 0;
    uint64_t rate = 0;
    bool pullWakesFeeder = false;
    uint64_t lastTicket = 0;  // never reset, so an old ticket never matches again
    uint64_t starved = 0;
    bool resuming = false;
    uint64_t resumeFromMs = 0;
    Voice voices[kMixerVoices];
};

Mixer mixer;

void Free(Voice* voice) {
    // A feed still on its way to the ring is dropped when it arrives.
    if (voice->ring) ++voice->ring->generation;
    *voice = Voice();
}

// The ring is passed by value because Free clears the voice, which may be the very one that held
// it.
uint64_t Start(Voice* voice, MixerClip* clip, SoundRing* ring, bool loop) {
    Free(voice);
    ring->Restart();
    voice->clip = clip;
    voice->ring = ring;
    voice->loop = loop;
    voice->ticket = ++mixer.lastTicket;
    const uint64_t from = clip->layout.format.rate;
    // Rounded up so the file's tail is still heard: 3 frames at 22050 on a 48000 device make 6.53
    // steps, hence 7 output frames.
    voice->outTotal = (clip->layout.frames * mixer.rate + from - 1) / from;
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

SoundRing* FreeRing(MixerClip* clip) {
    for (SoundRing& ring : clip->rings) {
        const bool used = std::any_of(std::begin(mixer.voices), std::end(mixer.voices),
                                      [&](const Voice& voice) { return voice.ring == &ring; });
        if (!used) return &ring;
    }
    return nullptr;
}

// Puts the voice at output frame outIndex of its pass, at the mixer's rate.
void Place(Voice* voice, uint64_t outIndex) {
    const uint64_t from = voice->clip->layout.format.rate;
    voice->outIndex = outIndex;
    // Output frame 5 of a 22050 file at 48000 gives 110250: file frame 2 and a fraction of 14250
    // out of 48000.
    voice->before = outIndex * from / mixer.rate;
    voice->fraction = outIndex * from % mixer.rate;
}

// The ring forgets what it read ahead and is filled again from the play's
// new place; a whole ring holds the file itself and stays.
void Refill(Voice* voice) {
    SoundRing& ring = *voice->ring;
    ++ring.generation;
    voice->primed = false;
    if (ring.whole) return;
    // Ring positions run on through the passes of a loop: pass 2 of a 1000-frame sound at file
    // frame 30 is 2030.
    ring.start = ring.readTo = voice->pass * voice->clip->layout.frames + voice->before;
}

// count is whole device frames.
void MixVoice(Voice* voice, int32_t* sum, size_t count) {
    SoundRing& ring = *voice->ring;
    const WaveFormat& format = voice->clip->layout.format;
    const uint64_t total = voice->clip->layout.frames;
    const uint64_t from = format.rate;
    const auto to = static_cast<int64_t>(mixer.rate);
    const auto channels = static_cast<size_t>(mixer.channels);
    for (size_t k = 0; k < count; ++k) {
        const uint64_t base = voice->pass * total;
        // The last frame of a pass is held, never blended with the next pass.
        const uint64_t after = std::min(voice->before + 1, total - 1);
        const auto fraction = static_cast<int64_t>(voice->fraction);
        // Only the farther of the needed frames is checked. With no fraction the next frame plays
        // no part, so its absence must not hold the voice up.
        if (!ring.Holds(base + (fraction == 0 ? voice->before : after))) {
            if (ring.failed) {
                Free(voice);
                return;
            }
            // The position stays put, so a dry ring delays the sound rather than cutting a piece
            // out of it.
            if (voice->primed) mixer.starved += count - k;
            break;
        }
        voice->primed = true;
        int32_t a[2], b[2];
        WaveFrameToDevice(ring.Frame(base + voice->before), format, mixer.channels, a);
        if (fraction == 0) {
            for (size_t c = 0; c < channels; ++c) sum[k * channels + c] += a[c];
        } else {
            WaveFrameToDevice(ring.Frame(base + after), format, mixer.channels, b);
            // A straight line between the two: a = 100, b = 200 and 14250 of 48000 add 29, giving
            // 129. The 64-bit fraction keeps the product from overflowing.
            for (size_t c = 0; c < channels; ++c)
                sum[k * channels + c] += static_cast<int32_t>(a[c] + (b[c] - a[c]) * fraction / to);
        }
        // A pass ends by output count and a loop restarts at exactly 0, with no fraction carried
        // over; MixerSkip relies on this when it counts pass * outTotal + outIndex.
        if (++voice->outIndex == voice->outTotal) {
            if (!voice->loop) {
                Free(voice);
                return;
            }
            ++voice->pass;
            voice->outIndex = voice->before = voice->fraction = 0;
        } else {
            // From 22050 to 48000 the fraction goes 22050, 44100, then 66150, which becomes one
            // file frame and 18150.
            voice->fraction += from;
            voice->before += voice->fraction / mixer.rate;
            voice->fraction %= mixer.rate;
        }
    }
    // Frames already passed are given up only once the whole block is mixed. The returns above
    // must skip this, since Free has cleared the voice's position.
    ring.start = voice->pass * total + voice->before;
    // Frames stepped over (a high rate played slower) are never read.
    if (!ring.whole && ring.readTo < ring.start) ring.readTo = ring.start;
}

// Frames the voice's ring should be given now; 0 while it holds enough.
// Rings are topped up by a quarter at least, so reads stay large.
uint64_t Wanted(const Voice& voice) {
    const SoundRing& ring = *voice.ring;
    if (ring.failed) return 0;
    if (ring.whole) return ring.soundFrames - ring.held;
    // The end of the pass now playing: start 250 in a 100-frame sound gives 300. Without a loop
    // nothing beyond it would be heard, so reading stops there.
    const uint64_t passEnd = (ring.start / ring.soundFrames + 1) * ring.soundFrames;
    const uint64_t full = ring.start + ring.capacity;
    const uint64_t limit = voice.loop ? full : std::min(full, passEnd);
    if (limit <= ring.readTo) return 0;
    const uint64_t want = limit - ring.readTo;
    // With a capacity of 1000, a gap of 200 waits and one of 250 is filled. Two small gaps are
    // filled at once: the last piece of a play that does not loop, which would never grow to a
    // quarter, and an empty ring.
    if (want < ring.capacity / 4 && limit == full && ring.readTo != ring.start) return 0;
    return want;
}

}  // namespace

size_t MixerRingBytes(const WaveFormat& format) {
    const uint64_t bytes = uint64_t{format.rate} * format.blockAlign * kMixerRingMs / 1000;
    return static_cast<size_t>(std::clamp<uint64_t>(bytes, kMixerRingBytes, kMixerRingMostBytes));
}

MixerClip::MixerClip(std::string name_, const WaveLayout& layout_,
                     std::unique_ptr<ByteSource> source_, int plays, size_t ringBytes)
    : name(std::move(name_)), layout(layout_), source(std::move(source_)) {
    if (ringBytes == 0) ringBytes = MixerRingBytes(layout.format);
    // One ring for each play that may sound at once, at least one. Voices and feeds keep pointers
    // to them, so the vector must not reallocate later.
    rings.reserve(static_cast<size_t>(std::max(1, plays)));
    for (int i = 0; i < std::max(1, plays); ++i)
        rings.emplace_back(layout.frames, layout.format.blockAlign, ringBytes);
}

void MixerReset(const AudioFormat& device) {
    for (Voice& voice : mixer.voices) Free(&voice);
    // Any other format leaves channels at 0, where MixerPlay refuses and KitMixAudio writes
    // nothing. MixVoice's two-element frames depend on this limit.
    const bool usable = device.rate > 0 && (device.channels == 1 || device.channels == 2);
    mixer.channels = usable ? device.channels : 0;
    mixer.rate = usable ? static_cast<uint64_t>(device.rate) : 0;
    mixer.pullWakesFeeder = device.pullWakesFeeder;
    mixer.starved = 0;
    mixer.resuming = false;
}

// Unlike MixerReset, this lets running plays go on; only a new rate needs their output positions
// worked out again.
void MixerSetDevice(const AudioFormat& device) {
    const bool usable = device.rate > 0 && (device.channels == 1 || device.channels == 2);
    if (!usable) return MixerReset(device);
    const auto rate = static_cast<uint64_t>(device.rate);
    mixer.channels = device.channels;
    mixer.pullWakesFeeder = device.pullWakesFeeder;
    if (rate == mixer.rate) return;
    mixer.rate = rate;
    for (Voice& voice : mixer.voices) {
        if (!voice.clip) continue;
        const uint64_t from = voice.clip->layout.format.rate;
        // The new place is rounded up as well, so as not to fall before the frame reached: frame
        // 100 of a 48000 file at 44100 is 91.875, so output frame 92, which again reads from file
        // frame 100. The cap keeps the index inside the pass.
        voice.outTotal = (voice.clip->layout.frames * rate + from - 1) / from;
        // The file frame reached stays; the ring's frames stay good.
        Place(&voice, std::min((voice.before * rate + from - 1) / from, voice.outTotal - 1));
    }
}

void MixerSkip(int64_t frames) {
    if (frames == 0 || mixer.rate == 0) return;
    for (Voice& voice : mixer.voices) {
        if (!voice.clip) continue;
        // Never back before the play's start.
        const auto played = static_cast<int64_t>(voice.pass * voice.outTotal + voice.outIndex);
        const auto at = static_cast<uint64_t>(std::max<int64_t>(0, played + frames));
        if (at >= voice.outTotal && !voice.loop) {
            Free(&voice);
            continue;
        }
        // A loop with outTotal 100 at pass 1, frame 20, skipped by 250, lands at 370: pass 3,
        // frame 70.
        voice.pass = at / voice.outTotal;
        Place(&voice, at % voice.outTotal);
        Refill(&voice);
    }
}

// Only notes the time. The skip waits for MixerCatchUp, so the time until the device pulls again
// is counted too.
void MixerResumeFrom(uint64_t sinceMs) {
    mixer.resuming = true;
    mixer.resumeFromMs = sinceMs;
}

bool MixerBusy() {
    return std::any_of(std::begin(mixer.voices), std::end(mixer.voices),
                       [](const Voice& voice) { return voice.clip != nullptr; });
}

uint64_t MixerPlay(MixerClip* clip, bool loop, bool fromStart) {
    if (!clip || mixer.channels <= 0 || clip->rings.empty()) return 0;
    size_t busy = 0;
    Voice* newest = nullptr;
    for (Voice& voice : mixer.voices) {
        if (voice.clip != clip) continue;
        ++busy;
        if (!newest || voice.ticket > newest->ticket) newest = &voice;
    }
    // The running play keeps its ticket, so earlier holders of that ticket go on following it.
    if (!fromStart && newest) {
        newest->loop = loop;
        return newest->ticket;
    }
    if (busy >= clip->rings.size()) {
        Voice* oldest = Oldest(clip);
        return Start(oldest, clip, oldest->ring, loop);
    }
    // Fewer busy voices than rings means one is free, since each voice of the clip holds a ring of
    // its own.
    SoundRing* ring = FreeRing(clip);
    for (Voice& voice : mixer.voices) {
        if (!voice.clip) return Start(&voice, clip, ring, loop);
    }
    // Every voice is taken by other sounds: the one playing longest gives way.
    return Start(Oldest(nullptr), clip, ring, loop);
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
        if (voice.clip == clip) Free(&voice);
    }
}

bool MixerCatchUp() {
    if (!mixer.resuming) return false;
    mixer.resuming = false;
    const auto gone =
        static_cast<int64_t>(BackendTicksMs()) - static_cast<int64_t>(mixer.resumeFromMs);
    MixerSkip(gone * static_cast<int64_t>(mixer.rate) / 1000);
    return true;
}

void KitMixAudio(int16_t* out, int frames) {
    const size_t channels = static_cast<size_t>(mixer.channels);
    if (!out || frames <= 0 || channels == 0) return;
    MixerCatchUp();
    constexpr size_t kChunk = 1024;
    // Whole device frames only, so no frame is split between two chunks.
    const size_t step = kChunk / channels * channels;
    const size_t total = static_cast<size_t>(frames) * channels;
    int32_t sum[kChunk];
    for (size_t done = 0; done < total; done += step) {
        const size_t count = std::min(step, total - done);
        std::fill(sum, sum + count, 0);
        for (Voice& voice : mixer.voices) {
            if (voice.clip) MixVoice(&voice, sum, count / channels);
        }
        // Clamped only after every voice is added, so 30000 + 20000 - 25000 comes out as 25000
        // instead of being cut on the way.
        for (size_t i = 0; i < count; ++i)
            out[done + i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], -32768, 32767));
    }
}

uint64_t MixerStarvedFrames() { return mixer.starved; }

uint64_t MixerRate() { return mixer.rate; }

bool MixerNextFeed(size_t maxBytes, MixerFeed* feed) {
    Voice* neediest = nullptr;
    double neediestHolds = 0;
    for (Voice& voice : mixer.voices) {
        if (!voice.clip || Wanted(voice) == 0) continue;
        const SoundRing& ring = *voice.ring;
        // Compared in seconds because file rates differ: 11025 frames at 44100 last 0.25 s and are
        // needier than 8000 at 16000, which last 0.5 s.
        const double holds =
            static_cast<double>(ring.whole ? ring.held : ring.readTo - ring.start) /
            voice.clip->layout.format.rate;
        if (!neediest || holds < neediestHolds) {
            neediest = &voice;
            neediestHolds = holds;
        }
    }
    if (!neediest) return false;
    SoundRing& ring = *neediest->ring;
    const uint64_t fileFrame = ring.whole ? ring.held : ring.readTo % ring.soundFrames;
    feed->clip = neediest->clip;
    feed->ring = &ring;
    feed->generation = ring.generation;
    feed->at = ring.NextRead();
    feed->fileFrame = fileFrame;
    // A read stops at the file's end and a loop's next call goes on from its start: with 1000 file
    // frames and readTo 2900, a wish for 400 is cut to 100. A maxBytes below one frame gives 0,
    // hence false.
    feed->frames = std::min(
        {Wanted(*neediest), ring.soundFrames - fileFrame, uint64_t{maxBytes / ring.frameBytes}});
    return feed->frames > 0;
}

bool MixerCommitFeed(const MixerFeed& feed, const unsigned char* bytes, uint64_t frames,
                     bool gone) {
    SoundRing& ring = *feed.ring;
    // The ring is read before anything is known to be current, so the feed's clip must still
    // exist. A changed read position means the ring has moved on since the feed was handed out.
    if (ring.generation != feed.generation || ring.NextRead() != feed.at) return false;
    ring.Append(bytes, std::min(frames, feed.frames));
    // Set after Append, so frames that did arrive still play before MixVoice ends the voice.
    if (gone) ring.failed = true;
    return true;
}

// Gives 0 when a ring wants data now, -1 when there is no time to wait for, otherwise the
// milliseconds until the first ring has a quarter free, the point at which Wanted asks.
int MixerFeedDueMs() {
    int64_t due = -1;
    for (const Voice& voice : mixer.voices) {
        if (!voice.clip || voice.ring->failed) continue;
        if (Wanted(voice) > 0) return 0;
        if (mixer.pullWakesFeeder) continue;
        const SoundRing& ring = *voice.ring;
        if (ring.whole) continue;
        const uint64_t passEnd = (ring.start / ring.soundFrames + 1) * ring.soundFrames;
        if (!voice.loop && ring.readTo >= passEnd) continue;  // read to its end
        const uint64_t room = ring.start + ring.capacity - ring.readTo;
        // With a capacity of 48000, 2000 free and a file rate of 48000, 10000 more frames must
        // play first: 208 ms.
        const uint64_t frames = ring.capacity / 4 > room ? ring.capacity / 4 - room : 0;
        const auto ms = static_cast<int64_t>(frames * 1000 / voice.clip->layout.format.rate);
        if (due < 0 || ms < due) due = ms;
    }
    return static_cast<int>(std::min<int64_t>(due, 1 << 30));
}
