// Any bytes as a sound file, through the kit's own decoder into each
// format a device may ask for: refused with a reason and nothing kept, or
// whole frames that the mixer then plays.
#include "kit/mixer.h"
#include "kit/wave_decode.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr AudioFormat kDevices[] = {{22050, 2}, {22050, 1}, {48000, 2}};
constexpr int kFramesPerPull = 512;

void Play(const MixerClip& clip, int channels) {
    MixerReset(channels);
    MixerPlay(&clip, 2, true, true);
    static int16_t out[kFramesPerPull * 2];
    for (int i = 0; i < 3; ++i) KitMixAudio(out, kFramesPerPull);
    MixerReset(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const AudioFormat& device : kDevices) {
        MixerClip clip;
        std::string reason;
        if (!DecodeWave(data, size, device, &clip.samples, &reason)) {
            if (reason.empty() || !clip.samples.empty()) std::abort();
            continue;
        }
        if (clip.samples.empty() || clip.samples.size() % static_cast<size_t>(device.channels))
            std::abort();
        Play(clip, device.channels);
    }
    return 0;
}
