// RIFF WAVE bytes to the audio device's samples, without any library: for
// a backend whose system has no decoder that converts in memory.
#ifndef VELMORA_KIT_WAVE_DECODE_H
#define VELMORA_KIT_WAVE_DECODE_H

#include "kit/backend.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Integer PCM only: unsigned 8-bit or signed 16-bit samples, one or two
// channels, any rate. Converted to signed 16-bit samples in format's channel
// count (1 or 2) and rate, resampled by linear interpolation. A data chunk
// cut short by the end of the file keeps its whole frames. false with a
// short reason, leaving samples empty.
bool DecodeWave(const unsigned char* data, size_t size, const AudioFormat& format,
                std::vector<int16_t>* samples, std::string* reason);

#endif
