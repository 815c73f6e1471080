// The kit's one RIFF WAVE reader, on every backend: where a file's samples
// are and how to turn one of its frames into the device's signed 16-bit
// samples. Nothing is decoded ahead: the mixer converts as it plays.
#ifndef VELMORA_KIT_SOUND_WAVE_DECODE_H
#define VELMORA_KIT_SOUND_WAVE_DECODE_H

#include "kit/files/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Integer PCM only: unsigned 8-bit or signed 16-bit samples, one or two
// channels, 1 to 384,000 frames a second.
struct WaveFormat {
    unsigned channels = 0;
    uint32_t rate = 0;
    unsigned bits = 0;
    unsigned blockAlign = 0;  // bytes a frame
};

struct WaveLayout {
    WaveFormat format;
    uint64_t dataOffset = 0;  // of the first frame in the file
    uint64_t frames = 0;      // whole frames of the data chunk, at least 1
};

// Walks the file's chunks, in whichever order they come, to the first "fmt "
// and "data". false with a short reason for anything but usable PCM whose
// data chunk the file holds in full.
bool ReadWaveLayout(ByteSource& file, WaveLayout* layout, std::string* reason);

// One frame of the file in the device's channel count (1 or 2): a mono
// frame goes to both channels, a stereo one to a mono device averaged.
void WaveFrameToDevice(const unsigned char* frame, const WaveFormat& format, int deviceChannels,
                       int32_t out[2]);

#endif
