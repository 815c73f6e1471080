// RIFF WAVE files: decoded by the kit's own decoder, as Windows has none
// that converts in memory.
#include "kit/backend.h"
#include "kit/log.h"
#include "kit/wave_decode.h"

#include <string>

bool BackendDecodeWave(const unsigned char* data, size_t size, const AudioFormat& format,
                       std::vector<int16_t>* samples) {
    std::string reason;
    if (DecodeWave(data, size, format, samples, &reason)) return true;
    LogLine("the sound cannot be used: %s", reason.c_str());
    return false;
}
