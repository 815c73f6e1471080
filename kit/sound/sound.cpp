// Sounds as handles, streamed from their files through the mixer on the
// backend's device.
#include "platform/platform.h"

#include "kit/backend.h"
#include "kit/files/file_read.h"
#include "kit/files/refused_load.h"
#include "kit/handles.h"
#include "kit/kit_state.h"
#include "kit/log.h"
#include "kit/sound/mixer.h"
#include "kit/sound/sound.h"
#include "kit/sound/sound_device.h"
#include "kit/sound/sound_feeder.h"
#include "kit/sound/wave_decode.h"
#include "kit/window_poll.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Bounds the walk through a file's chunks at load.
constexpr size_t kMaxSoundFileBytes = 64u << 20;
constexpr int kMaxPlaysPerSound = 8;
constexpr int kWaitStepMs = 10;
// Closing the device waits no longer than this for a sound server.
constexpr int kCloseBoundMs = 300;
// Until the device has opened and says its own, which nothing hears.
constexpr AudioFormat kUntilOpen{44100, 2};

bool soundOn = false;

struct Sound : HandleObject {
    static constexpr HandleKind kKind = HandleKind::Sound;
    std::unique_ptr<MixerClip> clip;

    ~Sound() override {
        if (soundOn && clip) SoundFeederForget(clip.get());
    }
};

// kPlayAndWait: back once the play has ended, the window has closed, or
// longer than the sound lasts has passed (a stalled device must not hang
// the game). The window is read as every wait of the kit reads it, so that
// a close, the keys and the hold see what came meanwhile.
void WaitForEnd(uint64_t ticket, const MixerClip& clip) {
    const WaveLayout& layout = clip.layout;
    const uint64_t limit = BackendTicksMs() + layout.frames * 1000 / layout.format.rate + 1000;
    for (;;) {
        BackendLockAudio();
        const bool playing = MixerPlaying(ticket);
        BackendUnlockAudio();
        SoundLogNotes();
        if (!playing || BackendTicksMs() > limit) return;
        if (KitPollWindow().quit) return;
        BackendSleepMs(kWaitStepMs);
    }
}

}  // namespace

// The feeder writes its lines itself; whatever it has not yet written is
// written now, before the game's thread goes on as if it had.
void SoundLogNotes() { SoundFeederLogNotes(); }

// The device opens on the kit's device thread meanwhile: the first picture
// does not wait for it, and a play started before it opens begins at its
// first frame once it does.
void SoundStart() {
    std::string reason;
    if (!BackendHasAudio(&reason)) {
        LogLine("%s", reason.c_str());
        LogLine("the game runs without sound");
        return;
    }
    BackendLockAudio();
    MixerReset(kUntilOpen);
    BackendUnlockAudio();
    if (!SoundFeederStart() || !SoundDeviceStart()) {
        LogLine("no thread to read sounds ahead or keep the device; the game runs without sound");
        SoundFeederStop();
        SoundDeviceStop(kCloseBoundMs);
        return;
    }
    soundOn = true;
}

bool SoundStop() {
    if (!soundOn) return true;
    SoundFeederStop();
    BackendLockAudio();
    const uint64_t starved = MixerStarvedFrames();
    const uint64_t rate = MixerRate();
    MixerReset(AudioFormat{});
    BackendUnlockAudio();
    const bool closed = SoundDeviceStop(kCloseBoundMs);
    SoundLogNotes();
    if (starved > 0 && rate > 0)
        LogLine("sound went silent for %llu ms waiting for its files",
                static_cast<unsigned long long>(starved * 1000 / rate));
    if (!closed)
        LogLine("the audio device did not close within %d ms; the kit ends without it",
                kCloseBoundMs);
    soundOn = false;
    return closed;
}

// Sharing another sound's buffers is not offered: each keeps its own rings.
int LoadSoundFile(const char* path, int playBuffers, int) {
    if (!Kit().started) {
        LogLoadRefusedNotStarted(path);
        return -1;
    }
    if (!soundOn) {
        LogLine("%s: not loaded: no audio device", Shown(path));
        return -1;
    }
    SoundLogNotes();
    std::string reason;
    std::unique_ptr<ByteSource> file = OpenFileSource(path, kMaxSoundFileBytes, &reason);
    if (!file) {
        LogLine("%s: not loaded: %s", Shown(path), reason.c_str());
        return -1;
    }
    // The whole structure is checked now; the samples are read as they play.
    WaveLayout layout;
    if (!ReadWaveLayout(*file, &layout, &reason)) {
        LogLine("%s: not loaded: not a usable RIFF WAVE PCM file (%s)", Shown(path),
                reason.c_str());
        return -1;
    }
    auto sound = std::make_unique<Sound>();
    const int plays = std::clamp(playBuffers, 1, kMaxPlaysPerSound);
    sound->clip = std::make_unique<MixerClip>(Shown(path), layout, std::move(file), plays);
    const WaveFormat& format = layout.format;
    LogLine("%s: loaded: %u Hz, %u bits, %u channel%s, %.1f s; %d play buffer%s of %zu bytes",
            Shown(path), format.rate, format.bits, format.channels, format.channels > 1 ? "s" : "",
            static_cast<double>(layout.frames) / format.rate, plays, plays > 1 ? "s" : "",
            sound->clip->RingBytes());
    return HandleAdd(HandleKind::Sound, std::move(sound));
}

int PlaySoundHandle(int handle, int playType, int fromStart) {
    if (!Kit().started || !soundOn) return -1;
    Sound* sound = HandleGet<Sound>(handle);
    if (!sound) return -1;
    if (playType != kPlayAndWait && playType != kPlayInBackground && playType != kPlayRepeating) {
        LogLine("play type %d is not known", playType);
        return -1;
    }
    SoundLogNotes();
    BackendLockAudio();
    const uint64_t ticket =
        MixerPlay(sound->clip.get(), playType == kPlayRepeating, fromStart != 0);
    BackendUnlockAudio();
    if (ticket == 0) return -1;
    SoundFeederWake();
    SoundDeviceWake();
    if (playType == kPlayAndWait) WaitForEnd(ticket, *sound->clip);
    return 0;
}
