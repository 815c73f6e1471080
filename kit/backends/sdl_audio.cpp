// The audio device, pulling from the kit's mixer on its thread: a PulseAudio
// stream of the kit's own where SDL would take PulseAudio anyway (it asks
// the server for fewer, larger requests), otherwise SDL's own device.
// SDL's audio is started without its subsystem count (SDL_AudioInit), so
// that SDL_Quit never closes a device left behind stuck in a sound server.
#include "kit/backend.h"
#include "kit/backends/pulse_stream.h"
#include "kit/backends/sdl_backend_state.h"
#include "kit/sound/mixer.h"
#include "kit/sound/sound_device.h"
#include "kit/sound/sound_feeder.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// What survives an ordinary busy desktop: a sound server asked for less
// runs dry whenever the machine is busy for a moment. The game plays only
// music, so the latency costs nothing.
constexpr int kBufferMs = 85;
constexpr int kChannels = 2;
// Used when the driver does not say what the device's rate is.
constexpr int kFallbackRate = 48000;
// A device that has taken nothing for this long while playing is lost. A
// sound server may hold a new stream for nearly two seconds before its
// first request (PulseAudio's null sink does): that is not a loss.
constexpr uint64_t kStallMs = 3000;
// The kit's stream is asked at long intervals: lost once kStallMs have
// gone by past the time its next request was due.
int pulseStallMs = 0;

std::mutex mixing;
// Written by the device thread alone, read by the game's too.
std::atomic<SDL_AudioDeviceID> device{0};
std::atomic<bool> pulse{false};
std::atomic<uint64_t> lastPullMs{0};
std::atomic<bool> playing{false};
std::atomic<bool> removed{false};

void PullFrames(int16_t* samples, int frames) {
    lastPullMs.store(BackendTicksMs(), std::memory_order_relaxed);
    std::memset(samples, 0, static_cast<size_t>(frames) * kChannels * sizeof(int16_t));
    mixing.lock();
    // Back on a new device, the plays move to the run's time first, and
    // their read-ahead is read at once: mixed from an empty ring, the
    // first request would be silence that puts the music behind.
    const bool moved = MixerCatchUp();
    mixing.unlock();
    if (moved) SoundFeedRound();
    std::lock_guard<std::mutex> guard(mixing);
    KitMixAudio(samples, frames);
}

// The pulse stream writes again what its server holds, from elsewhere.
void Move(int64_t frames) {
    mixing.lock();
    MixerSkip(frames);
    mixing.unlock();
    SoundFeedRound();
}

// Once a request has been written: what it took is read again at once, on
// this thread (the server holds two seconds more, so a slow read costs
// nothing, and the feeder's thread need not wake), and the device keeper
// hears of the end of sound rather than looking.
void Written() {
    SoundFeedRound();
    mixing.lock();
    const bool busy = MixerBusy();
    mixing.unlock();
    if (!busy) SoundDeviceWake();
}

void Pull(void*, Uint8* stream, int length) {
    PullFrames(reinterpret_cast<int16_t*>(stream),
               length / static_cast<int>(sizeof(int16_t) * kChannels));
}

// Unset, or PulseAudio named: what SDL would take first on a desktop.
bool WantsPulseStream() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return !driver || !*driver || std::strcmp(driver, "pulseaudio") == 0;
}

bool OpenPulseStream(AudioFormat* format, std::string* report) {
    int rate = 0;
    if (!PulseStreamOpen(PullFrames, Written, SoundDeviceWake, &rate, report)) return false;
    format->rate = rate;
    format->channels = kChannels;
    format->pullWakesFeeder = true;
    format->reportsLoss = true;
    int request = 0, buffer = 0;
    PulseStreamBufferFrames(&request, &buffer);
    format->heldMs = buffer * 1000 / rate;
    pulseStallMs = static_cast<int>(kStallMs) + request * 1000 / rate;
    pulse = true;
    removed = false;
    playing = false;
    char line[256];
    std::snprintf(line, sizeof line,
                  "audio open: the kit's PulseAudio stream, %d Hz, %d channels, %d frames a "
                  "request (%d ms) of %d kept (%d ms)",
                  rate, kChannels, request, request * 1000 / rate, buffer, buffer * 1000 / rate);
    *report = line;
    return true;
}

// The power of two nearest kBufferMs at rate: SDL's drivers prefer them.
Uint16 BufferFrames(int rate) {
    const int wanted = rate * kBufferMs / 1000;
    int frames = 256;
    while (frames < 16384 && frames * 3 / 2 < wanted) frames *= 2;
    return static_cast<Uint16>(frames);
}

bool PlaysIntoNothing(const char* driver) {
    return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0;
}

std::string Said(const char* format, const char* a, const char* b = "") {
    char line[512];
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

}  // namespace

bool BackendHasAudio(std::string*) { return true; }

bool BackendOpenAudio(AudioFormat* format, std::string* report) {
    BackendCloseAudio();
    // Where no server answers, SDL's drivers are tried in their order.
    std::string pulseReport;
    if (WantsPulseStream() && OpenPulseStream(format, &pulseReport)) {
        *report = pulseReport;
        return true;
    }
    // Why the kit's own stream was passed over, said with SDL's outcome.
    const std::string passedOver = pulseReport.empty() ? "" : "; " + pulseReport;
    // Started anew each time, so that a sound server that came back or
    // replaced another is found.
    if (SDL_AudioInit(nullptr) != 0) {
        *report = Said("no audio device: SDL audio cannot start (%s)", SDL_GetError()) + passedOver;
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    char* name = nullptr;
    SDL_AudioSpec native{};
    const bool known = SDL_GetDefaultAudioInfo(&name, &native, 0) == 0 && native.freq > 0;
    const std::string deviceName = name ? name : "the default device";
    SDL_free(name);
    SDL_AudioSpec wanted{};
    wanted.freq = known ? native.freq : kFallbackRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = BufferFrames(wanted.freq);
    wanted.callback = Pull;
    // The mixer converts from each file's rate as it mixes, so the device
    // keeps its own; SDL converts the sample format and channels if it must.
    SDL_AudioSpec got{};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        *report = Said("no audio device: SDL's %s driver opens none (%s)", driver, SDL_GetError()) +
                  passedOver;
        SDL_AudioQuit();
        return false;
    }
    format->rate = got.freq;
    format->channels = kChannels;
    format->heldMs = static_cast<int>(got.samples) * 1000 / got.freq;
    removed = false;
    playing = false;
    char line[512];
    std::snprintf(
        line, sizeof line,
        "audio open: SDL's %s driver, %s, %d Hz, %d channels, %d frames a buffer "
        "(%d ms)%s",
        driver, deviceName.c_str(), got.freq, kChannels, static_cast<int>(got.samples),
        static_cast<int>(got.samples) * 1000 / got.freq,
        PlaysIntoNothing(driver) ? "; this driver plays into nothing: no sound is heard" : "");
    *report = line + passedOver;
    return true;
}

void BackendPlayAudio(bool atRunTime) {
    if (device == 0 && !pulse) return;
    lastPullMs = BackendTicksMs();
    playing = true;
    if (pulse)
        PulseStreamPlay(pulseStallMs, atRunTime ? Move : nullptr);
    else
        SDL_PauseAudioDevice(device, 0);
}

bool BackendAudioLost(std::string* reason, uint64_t* lostAtMs) {
    if (device == 0 && !pulse) return false;
    const uint64_t last = lastPullMs.load();
    *lostAtMs = last;
    if (pulse && PulseStreamFailed()) {
        // What was written but not yet heard is played again elsewhere.
        if (const uint64_t heard = PulseStreamHeardUntilMs()) *lostAtMs = heard;
        *reason = PulseStreamStalled() ? "the audio device has taken no sound for " +
                                             std::to_string(pulseStallMs) + " ms"
                                       : "the sound server closed the stream";
    } else if (removed) {
        *reason = "the system removed the audio device";
    } else if (!pulse && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
        *reason = "the audio device was disconnected";
    } else if (!pulse && playing && BackendTicksMs() - last > kStallMs) {
        *reason = "the audio device has taken no sound for " + std::to_string(kStallMs) + " ms";
    } else {
        return false;
    }
    return true;
}

void BackendCloseAudio() {
    if (pulse) {
        PulseStreamClose();
        pulse = false;
        playing = false;
        return;
    }
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    device = 0;
    playing = false;
    SDL_AudioQuit();
}

void BackendAudioThreadEnds() { SDL_TLSCleanup(); }

void BackendLockAudio() { mixing.lock(); }

void BackendUnlockAudio() { mixing.unlock(); }

// SDL_AUDIODEVICEREMOVED, seen by the game's thread among the window's
// events: the device thread closes the device.
void SdlAudioDeviceRemoved(Uint32 which, bool capture) {
    if (capture || which == 0 || which != device.load()) return;
    removed = true;
    SoundDeviceWake();
}
