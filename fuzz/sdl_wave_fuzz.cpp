// Any bytes as a sound file, through the SDL backend's decoder (SDL's own
// parser and converter) into the device format, then played through the
// mixer. No audio device is needed: SDL parses and converts in memory
// without starting its audio.
#include "kit/backend.h"
#include "kit/mixer.h"

#include <cstdlib>
#include <vector>

namespace {

// What the SDL backend always opens the device with.
constexpr AudioFormat kDevice{22050, 2};
constexpr int kFramesPerPull = 512;
constexpr int kPulls = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MixerClip clip;
    if (!BackendDecodeWave(data, size, kDevice, &clip.samples)) {
        if (!clip.samples.empty()) std::abort();
        return 0;
    }
    MixerReset(kDevice.channels);
    MixerPlay(&clip, 2, true, true);
    MixerPlay(&clip, 2, false, true);
    static int16_t out[kFramesPerPull * 2];
    for (int i = 0; i < kPulls; ++i) KitMixAudio(out, kFramesPerPull);
    MixerReset(0);
    return 0;
}
