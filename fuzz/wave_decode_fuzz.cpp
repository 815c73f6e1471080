// Any bytes as a sound file, through the kit's one reader: refused with a
// reason, or played through the mixer and its rings, in each format a
// device may ask for and with a ring small enough to stream, repeating
// and once, with the file shrinking under the second play.
#include "kit/sound/mixer.h"
#include "kit/sound/sound_feeder.h"
#include "kit/sound/wave_decode.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr AudioFormat kDevices[] = {{22050, 2}, {22050, 1}, {48000, 2}};
constexpr int kFramesPerPull = 512;

void Play(MixerClip* clip, const AudioFormat& device) {
    MixerReset(device);
    MixerPlay(clip, true, true);
    MixerPlay(clip, false, true);
    static int16_t out[kFramesPerPull * 2];
    for (int i = 0; i < 3; ++i) {
        SoundFeedRound();
        KitMixAudio(out, kFramesPerPull);
    }
    MixerReset(AudioFormat{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MemorySource file(data, size);
    WaveLayout layout;
    std::string reason;
    if (!ReadWaveLayout(file, &layout, &reason)) {
        if (reason.empty()) std::abort();
        return 0;
    }
    const uint64_t dataEnd = layout.dataOffset + layout.frames * layout.format.blockAlign;
    if (layout.frames == 0 || dataEnd > size) std::abort();
    for (const AudioFormat& device : kDevices) {
        for (size_t ringBytes : {kMixerRingBytes, size_t{64}}) {
            MixerClip clip("fuzz.wav", layout, std::make_unique<MemorySource>(data, size), 2,
                           ringBytes);
            Play(&clip, device);
            static_cast<MemorySource*>(clip.source.get())->Shrink(size / 2);
            Play(&clip, device);
        }
    }
    SoundFeederTakeNotes();
    return 0;
}
