// The web page's sound: Web Audio pulls the kit's mixer from its own
// callback, on the page's thread, where the sound's rounds run too
// (kit/sound/woken_thread.h). It starts at the first key or click, as
// browsers allow, and once the page has the sound files whole; until then
// the mixer is not pulled, so each sound begins at its first sample.
#include "kit/backend.h"
#include "kit/backends/web/web_calls.h"
#include "kit/sound/mixer.h"
#include "kit/sound/sound_feeder.h"
#include "kit/sound/woken_thread.h"

#include <emscripten.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<int16_t> mixed;

}  // namespace

// The audio callback's pull: frames of stereo samples.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* web_mix_audio(int frames) {
    mixed.assign(static_cast<size_t>(frames) * 2, 0);
    WokenThread::RunDue();
    BackendLockAudio();
    KitMixAudio(mixed.data(), frames);
    BackendUnlockAudio();
    SoundFeederWake();
    WokenThread::RunDue();
    return mixed.data();
}

bool BackendHasAudio(std::string* reason) {
    if (web_audio_available()) return true;
    *reason = "no audio device: this browser has no Web Audio";
    return false;
}

bool BackendOpenAudio(AudioFormat* format, std::string* report) {
    int rate = 0;
    const int frames = web_audio_open(&rate);
    if (frames <= 0) {
        *report = "no audio device: Web Audio gave no output";
        return false;
    }
    format->rate = rate;
    format->channels = 2;
    format->pullWakesFeeder = true;
    char line[160];
    std::snprintf(line, sizeof line,
                  "audio open: Web Audio, %d Hz, 2 channels, %d frames a buffer (%d ms)", rate,
                  frames, frames * 1000 / rate);
    *report = line;
    return true;
}

// Nothing is lost on the page, so nothing is ever resumed.
void BackendPlayAudio(bool) { web_audio_play(); }
bool BackendAudioLost(std::string*, uint64_t*) { return false; }
void BackendCloseAudio() { web_audio_close(); }
void BackendAudioThreadEnds() {}
// One thread: nothing to lock against.
void BackendLockAudio() {}
void BackendUnlockAudio() {}
