// Tiny RIFF WAVE files made by the tests and the fuzz seeds themselves,
// chunk by chunk, so that a file can also be what no encoder writes: a
// chunk that claims another length, chunks out of order, a cut fmt.
#ifndef VELMORA_TESTING_WAVE_FIXTURES_H
#define VELMORA_TESTING_WAVE_FIXTURES_H

#include "kit/files/little_endian.h"

#include <cstdint>
#include <vector>

// The fields of a fmt chunk.
struct WaveFmt {
    unsigned tag = 1;
    unsigned channels = 2;
    uint32_t rate = 22050;
    unsigned bits = 16;
    int blockAlign = -1;  // -1: channels * bits / 8
    bool extensible = false;
    unsigned subTag = 1;  // the extensible sub-format's tag
};

// id, the body's length unless declared says another, the body, and the
// pad byte that follows a body of odd length.
inline std::vector<unsigned char> WaveChunk(const char* id, const std::vector<unsigned char>& body,
                                            uint32_t declared = UINT32_MAX) {
    std::vector<unsigned char> out(id, id + 4);
    Put32(out, declared == UINT32_MAX ? static_cast<uint32_t>(body.size()) : declared);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
    return out;
}

inline std::vector<unsigned char> WaveFmtBody(const WaveFmt& f) {
    std::vector<unsigned char> body;
    Put16(body, f.extensible ? 0xFFFE : f.tag);
    Put16(body, f.channels);
    Put32(body, f.rate);
    const unsigned align =
        f.blockAlign >= 0 ? static_cast<unsigned>(f.blockAlign) : f.channels * f.bits / 8;
    Put32(body, f.rate * align);
    Put16(body, align);
    Put16(body, f.bits);
    if (f.extensible) {
        Put16(body, 22);
        Put16(body, f.bits);
        Put32(body, f.channels == 2 ? 3 : 4);
        // KSDATAFORMAT_SUBTYPE_*: the tag, then a fixed tail.
        Put16(body, f.subTag);
        const unsigned char tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), tail, tail + sizeof tail);
    }
    return body;
}

// "RIFF", its length, "WAVE" and the chunks as they are.
inline std::vector<unsigned char> RiffWave(const std::vector<std::vector<unsigned char>>& chunks) {
    std::vector<unsigned char> inner = {'W', 'A', 'V', 'E'};
    for (const std::vector<unsigned char>& c : chunks)
        inner.insert(inner.end(), c.begin(), c.end());
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    Put32(out, static_cast<uint32_t>(inner.size()));
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
}

// The usual file: fmt, then data.
inline std::vector<unsigned char> WaveFile(const WaveFmt& f,
                                           const std::vector<unsigned char>& data) {
    return RiffWave({WaveChunk("fmt ", WaveFmtBody(f)), WaveChunk("data", data)});
}

// Samples as a data chunk stores them.
inline std::vector<unsigned char> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<unsigned char> out;
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

#endif
