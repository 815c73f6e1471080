// Pictures of awkward shapes drawn anywhere, at any scale and angle (any
// double: huge, tiny, NaN, infinite), mirrored or not, and with handles
// that name nothing.
#include "fuzz/fuzz_kit.h"
#include "kit/files/png_write.h"
#include "platform/platform.h"
#include "testing/byte_stream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Shape {
    int width;
    int height;
    bool alpha;
};

// One pixel, a black key, thin lines longer than the screen, a disc-sized
// blended picture.
constexpr Shape kShapes[] = {{1, 1, false},   {3, 2, false},  {5, 4, true}, {1, 700, true},
                             {700, 1, false}, {40, 40, true}, {2, 1, true}};
std::vector<int> handles;

std::vector<uint32_t> Pattern(const Shape& shape) {
    std::vector<uint32_t> pixels(static_cast<size_t>(shape.width) * shape.height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 0x9E3779B9u) | (i % 3 == 0 ? 0 : 0x00FFFFFFu);
    return pixels;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartKit();
    for (const Shape& shape : kShapes) {
        const std::string path = FuzzPath("shape" + std::to_string(handles.size()) + ".png");
        const std::vector<uint32_t> pixels = Pattern(shape);
        const int handle =
            WritePngFile(path.c_str(), shape.width, shape.height, pixels.data(), shape.alpha)
                ? LoadImageFile(path.c_str(), 0)
                : -1;
        if (handle == -1) {
            std::fprintf(stderr, "velmora fuzz: picture %s does not load\n", path.c_str());
            std::abort();
        }
        handles.push_back(handle);
    }
    return 0;
}

// A picture byte (past the shapes: a raw handle follows), x, y, a byte
// choosing raw or plain scale and angle, scale, angle, transparent, mirror.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    const auto which = in.Take<uint8_t>();
    const bool known = which < handles.size();
    const int handle = known ? handles[which] : in.Take<int32_t>();
    const int x = in.Coordinate();
    const int y = in.Coordinate();
    const auto plain = in.Take<uint8_t>();
    // Plain values are the ones the game and its likely callers use.
    const double scale = plain & 1 ? in.Take<uint8_t>() / 16.0 : in.Take<double>();
    const double angle = plain & 2 ? in.Take<int8_t>() * (M_PI / 32) : in.Take<double>();
    const int transparent = in.Take<uint8_t>() & 1;
    const int mirror = in.Take<uint8_t>() & 1;
    const int status = DrawImageRotated(x, y, scale, angle, handle, transparent, mirror);
    if (known && status != 0) std::abort();
    return 0;
}
