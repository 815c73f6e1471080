// The audio device: SDL's own, pulling from the kit's mixer on its thread.
#include "kit/backend.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/log.h"
#include "kit/mixer.h"

#include <cstring>

namespace {

// The rate of the game's own sound files, so the mixer plays them without
// resampling; SDL resamples for the hardware in small steps as it plays.
// 512 frames is about 23 ms of latency.
constexpr int kRate = 22050;
constexpr int kChannels = 2;
constexpr Uint16 kBufferFrames = 512;

SDL_AudioDeviceID device = 0;

// SDL holds the device lock around every call.
void Pull(void*, Uint8* stream, int length) {
    std::memset(stream, 0, static_cast<size_t>(length));
    KitMixAudio(reinterpret_cast<int16_t*>(stream),
                length / static_cast<int>(sizeof(int16_t) * kChannels));
}

}  // namespace

bool BackendOpenAudio(AudioFormat* format) {
    if (device != 0) BackendCloseAudio();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogLine("no audio device: SDL audio cannot start (%s)", SDL_GetError());
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = kBufferFrames;
    wanted.callback = Pull;
    // No changes allowed: SDL converts to whatever the hardware takes, so
    // the mixer always works in this one format.
    SDL_AudioSpec got{};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device == 0) {
        LogLine("no audio device: none can be opened (%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    format->rate = kRate;
    format->channels = kChannels;
    SDL_PauseAudioDevice(device, 0);
    LogLine("audio open: SDL's %s driver, %d Hz, %d channels, %d frames a buffer",
            SDL_GetCurrentAudioDriver(), kRate, kChannels, static_cast<int>(got.samples));
    return true;
}

void BackendLockAudio() {
    if (device != 0) SDL_LockAudioDevice(device);
}

void BackendUnlockAudio() {
    if (device != 0) SDL_UnlockAudioDevice(device);
}

void BackendCloseAudio() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
