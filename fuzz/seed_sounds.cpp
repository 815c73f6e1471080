#include "fuzz/seeds.h"

#include "kit/little_endian.h"

#include <cstdint>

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

void PutChunk(Bytes& out, const char* id, const Bytes& body) {
    out.insert(out.end(), id, id + 4);
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
}

Bytes TinyWave(const WaveKind& kind) {
    const uint16_t block = static_cast<uint16_t>(kind.channels * ((kind.bits + 7) / 8));
    Bytes format;
    Put16(format, kind.extensible ? 0xFFFE : kind.tag);
    Put16(format, kind.channels);
    Put32(format, kind.rate);
    Put32(format, kind.rate * block);
    Put16(format, block);
    Put16(format, kind.bits);
    if (kind.extensible) {
        Put16(format, 22);
        Put16(format, kind.bits);
        Put32(format, kind.channels == 2 ? 3 : 4);
        // KSDATAFORMAT_SUBTYPE_*: the tag, then a fixed tail.
        const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        Put16(format, kind.tag);
        format.insert(format.end(), tail, tail + sizeof tail);
    }
    Bytes samples;
    for (int i = 0; i < 6 * block; ++i) samples.push_back(static_cast<unsigned char>(i * 29 + 3));
    Bytes body = {'W', 'A', 'V', 'E'};
    if (kind.listFirst) PutChunk(body, "LIST", {'I', 'N', 'F', 'O', 'x'});
    PutChunk(body, "fmt ", format);
    PutChunk(body, "data", samples);
    Bytes out;
    PutChunk(out, "RIFF", body);
    return out;
}

}  // namespace

void SoundSeeds(SeedWriter& seeds) {
    for (const WaveKind& kind : kWaveKinds) {
        const Bytes wave = TinyWave(kind);
        seeds.Write("wave_decode", std::string(kind.name) + ".wav", wave);
    }
}
