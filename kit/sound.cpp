// Sounds as handles, played through the mixer on the backend's device.
#include "platform/platform.h"

#include "kit/backend.h"
#include "kit/file_read.h"
#include "kit/handles.h"
#include "kit/kit_state.h"
#include "kit/log.h"
#include "kit/mixer.h"
#include "kit/sound.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxSoundFileBytes = 64u << 20;
constexpr int kMaxPlaysPerSound = 8;
constexpr int kPlayAndWait = 0;
constexpr int kPlayInBackground = 1;
constexpr int kPlayRepeating = 3;
constexpr int kWaitStepMs = 10;

bool deviceOpen = false;
AudioFormat deviceFormat{};

struct Sound : HandleObject {
    static constexpr HandleKind kKind = HandleKind::Sound;
    MixerClip clip;
    int plays = 1;  // how many plays of it may sound at once

    ~Sound() override {
        if (!deviceOpen) return;
        BackendLockAudio();
        MixerStopClip(&clip);
        BackendUnlockAudio();
    }
};

const char* Shown(const char* path) { return path ? path : "(no path)"; }

// True for a RIFF WAVE file whose "fmt " chunk says one channel. Only a
// choice of how to keep the samples: the decoder still judges the file.
bool IsMonoWave(const std::vector<unsigned char>& file) {
    const auto read32 = [&](size_t at) {
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
               static_cast<size_t>(file[at + 3]) << 24;
    };
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return false;
    for (size_t at = 12; at + 8 <= file.size();) {
        const size_t length = read32(at + 4);
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0) {
            // The channel count follows the 16-bit format tag.
            return length >= 16 && at + 12 <= file.size() && file[at + 10] == 1 &&
                   file[at + 11] == 0;
        }
        if (length > file.size() - at - 8) return false;
        at += 8 + length + (length & 1);
    }
    return false;
}

// Play type 0: back once the play has ended, the window has closed, or
// longer than the sound lasts has passed (a stalled device must not hang
// the game).
void WaitForEnd(uint64_t ticket, const Sound& sound) {
    const size_t channels = sound.clip.mono ? 1 : static_cast<size_t>(deviceFormat.channels);
    const size_t frames = sound.clip.samples.size() / channels;
    const uint64_t limit =
        BackendTicksMs() + frames * 1000 / static_cast<size_t>(deviceFormat.rate) + 1000;
    for (;;) {
        BackendLockAudio();
        const bool playing = MixerPlaying(ticket);
        BackendUnlockAudio();
        if (!playing || BackendTicksMs() > limit) return;
        if (BackendPollEvents().quit) {
            Kit().closed = true;
            return;
        }
        BackendSleepMs(kWaitStepMs);
    }
}

}  // namespace

void SoundStart() {
    deviceOpen = BackendOpenAudio(&deviceFormat);
    if (!deviceOpen) {
        LogLine("the game runs without sound");
        return;
    }
    // The device is already pulling; until the mixer knows the format it
    // stays silent.
    BackendLockAudio();
    MixerReset(deviceFormat.channels);
    BackendUnlockAudio();
}

void SoundStop() {
    if (!deviceOpen) return;
    BackendLockAudio();
    MixerReset(0);
    BackendUnlockAudio();
    BackendCloseAudio();
    deviceOpen = false;
}

// Sharing another sound's samples is not offered: sounds are small enough
// that each keeps its own.
int LoadSoundFile(const char* path, int playBuffers, int) {
    if (!Kit().started) {
        LogLine("%s: not loaded: the kit is not started", Shown(path));
        return -1;
    }
    if (!deviceOpen) {
        LogLine("%s: not loaded: no audio device", Shown(path));
        return -1;
    }
    auto sound = std::make_unique<Sound>();
    {
        std::vector<unsigned char> file;
        std::string reason;
        if (!ReadWholeFile(path, kMaxSoundFileBytes, &file, &reason)) {
            LogLine("%s: not loaded: %s", Shown(path), reason.c_str());
            return -1;
        }
        // A mono file stays mono and the mixer plays it on every channel.
        AudioFormat format = deviceFormat;
        sound->clip.mono = deviceFormat.channels > 1 && IsMonoWave(file);
        if (sound->clip.mono) format.channels = 1;
        if (!BackendDecodeWave(file.data(), file.size(), format, &sound->clip.samples)) {
            LogLine("%s: not loaded: not a usable RIFF WAVE PCM file", Shown(path));
            return -1;
        }
    }
    const size_t frameSamples = sound->clip.mono ? 1 : static_cast<size_t>(deviceFormat.channels);
    if (sound->clip.samples.size() < frameSamples) {
        LogLine("%s: not loaded: it holds no samples", Shown(path));
        return -1;
    }
    sound->plays = std::clamp(playBuffers, 1, kMaxPlaysPerSound);
    const size_t bytes = sound->clip.samples.size() * sizeof(int16_t);
    const int handle = HandleAdd(HandleKind::Sound, std::move(sound));
    LogLine("%s: loaded, %zu bytes as played", Shown(path), bytes);
    return handle;
}

int PlaySoundHandle(int handle, int playType, int fromStart) {
    if (!Kit().started || !deviceOpen) return -1;
    Sound* sound = HandleGet<Sound>(handle);
    if (!sound) return -1;
    if (playType != kPlayAndWait && playType != kPlayInBackground && playType != kPlayRepeating) {
        LogLine("play type %d is not known", playType);
        return -1;
    }
    BackendLockAudio();
    const uint64_t ticket =
        MixerPlay(&sound->clip, sound->plays, playType == kPlayRepeating, fromStart != 0);
    BackendUnlockAudio();
    if (ticket == 0) return -1;
    if (playType == kPlayAndWait) WaitForEnd(ticket, *sound);
    return 0;
}
