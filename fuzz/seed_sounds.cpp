/*
 * Turns each row of a table of sound formats into a very small WAV and saves it as a starting
 * input for the wave_decode target. TinyWave assembles the chunks in file order and SoundSeeds
 * names the result after the row. A repeated row name would overwrite the earlier seed, as both go
 * to the same path.
 */
#include "fuzz/seeds.h"

#include "testing/wave_fixtures.h"

#include <cstdint>
#include <vector>

namespace {

struct WaveKind {
    const char* name;
    uint16_t tag;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    bool listFirst;   // a LIST chunk of odd length before "fmt "
    bool extensible;  // tag 0xFFFE naming the real tag in the sub-format
};

constexpr WaveKind kWaveKinds[] = {
    {"pcm8-mono", 1, 1, 22050, 8, false, false},
    {"pcm16-stereo", 1, 2, 22050, 16, false, false},
    {"pcm16-mono-44100", 1, 1, 44100, 16, true, false},
    {"pcm24-stereo-8000", 1, 2, 8000, 24, false, false},
    {"pcm32-mono-48000", 1, 1, 48000, 32, false, false},
    {"extensible-pcm16", 1, 2, 22050, 16, false, true},
    {"float32", 3, 1, 22050, 32, false, false},
    {"ima-adpcm", 0x11, 1, 22050, 4, false, false},
    {"mulaw", 7, 1, 8000, 8, false, false},
};

Bytes TinyWave(const WaveKind& kind) {
    // Bits round up to whole bytes: 24-bit stereo gives 2 * 3 = 6, and 4-bit mono gives 1.
    const uint16_t block = static_cast<uint16_t>(kind.channels * ((kind.bits + 7) / 8));
    WaveFmt fmt;
    fmt.tag = kind.tag;
    fmt.channels = kind.channels;
    fmt.rate = kind.rate;
    fmt.bits = kind.bits;
    fmt.blockAlign = block;
    fmt.extensible = kind.extensible;
    fmt.subTag = kind.tag;
    Bytes samples;
    // Six blocks of a repeatable pattern; the cast wraps it, so i = 9 gives 264, stored as 8.
    for (int i = 0; i < 6 * block; ++i) samples.push_back(static_cast<unsigned char>(i * 29 + 3));
    std::vector<Bytes> chunks;
    if (kind.listFirst) chunks.push_back(WaveChunk("LIST", {'I', 'N', 'F', 'O', 'x'}));
    chunks.push_back(WaveChunk("fmt ", WaveFmtBody(fmt)));
    chunks.push_back(WaveChunk("data", samples));
    return RiffWave(chunks);
}

}  // namespace

void SoundSeeds(SeedWriter& seeds) {
    for (const WaveKind& kind : kWaveKinds) {
        const Bytes wave = TinyWave(kind);
        seeds.Write("wave_decode", std::string(kind.name) + ".wav", wave);
    }
}
