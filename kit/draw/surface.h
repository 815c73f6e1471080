// A plain pixel buffer: the back buffer and every picture are one.
#ifndef VELMORA_KIT_DRAW_SURFACE_H
#define VELMORA_KIT_DRAW_SURFACE_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom

    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

#endif
