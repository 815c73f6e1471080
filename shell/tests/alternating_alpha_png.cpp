// Writes the picture whose blend runs would cost most: a side x side PNG whose
// alpha changes at every pixel. Tiny as a file, enormous as runs.
// Usage: alternating_alpha_png SIDE OUT.png
#include "kit/files/png_write.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int side = std::atoi(argv[1]);
    if (side <= 0 || side > 16384) return 2;
    std::vector<uint32_t> pixels(static_cast<size_t>(side) * side);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = ((i + i / side) % 2 ? 0xFFu : 0x80u) << 24 | 0xC82828u;
    return WritePngFile(argv[2], side, side, pixels.data(), true) ? 0 : 1;
}
