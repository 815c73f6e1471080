// A PNG with every whole chunk's CRC made right. libpng rejects a chunk
// whose CRC is wrong before looking inside, so without this nearly every
// mutation of a chunk's data would be refused at that first check.
#ifndef VELMORA_FUZZ_PNG_CHUNKS_H
#define VELMORA_FUZZ_PNG_CHUNKS_H

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> WithRightCrcs(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out(data, data + size);
    size_t at = 8;  // past the signature
    while (at <= size && size - at >= 12) {
        const uint32_t length = uint32_t{out[at]} << 24 | uint32_t{out[at + 1]} << 16 |
                                uint32_t{out[at + 2]} << 8 | out[at + 3];
        if (length > size - at - 12) break;
        const uLong crc = crc32(0, out.data() + at + 4, static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i)
            out[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return out;
}

#endif
