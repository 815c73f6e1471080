// Writes 16-bit PCM sound as a RIFF WAVE file.
#ifndef VELMORA_ASSET_GEN_WAV_WRITE_H
#define VELMORA_ASSET_GEN_WAV_WRITE_H

#include <cstdint>
#include <string>
#include <vector>

// samples are interleaved when channels is 2.
bool WriteWavFile(const std::string& path, int sampleRate, int channels,
                  const std::vector<int16_t>& samples);

#endif
