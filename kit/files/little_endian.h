// RIFF, WAVE and ICO store their numbers little-endian; one reader and one
// writer for the kit, its tests and the tools that make such files.
#ifndef VELMORA_KIT_FILES_LITTLE_ENDIAN_H
#define VELMORA_KIT_FILES_LITTLE_ENDIAN_H

#include <cstdint>
#include <vector>

inline unsigned Read16(const unsigned char* p) { return p[0] | p[1] << 8; }
inline uint32_t Read32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void Put16(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
inline void Put32(std::vector<unsigned char>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

#endif
