// Lines between any two points, of any thickness, and clears of any
// rectangle.
#include "fuzz/fuzz_kit.h"
#include "platform/platform.h"
#include "testing/byte_stream.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartKit();
    return 0;
}

// x1, y1, x2, y2, colour, a thickness byte (0xF0 and above: any int
// follows), then a byte that, when odd, clears the rectangle of four
// coordinates after it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    const int x1 = in.Coordinate();
    const int y1 = in.Coordinate();
    const int x2 = in.Coordinate();
    const int y2 = in.Coordinate();
    const auto colour = in.Take<int32_t>();
    const auto thin = in.Take<uint8_t>();
    const int thickness = thin >= 0xF0 ? in.Take<int32_t>() : thin % 48 - 2;
    if (DrawLineSegment(x1, y1, x2, y2, colour, thickness) != 0) std::abort();
    if (in.Take<uint8_t>() & 1) {
        KitRect rect;
        rect.left = in.Coordinate();
        rect.top = in.Coordinate();
        rect.right = in.Coordinate();
        rect.bottom = in.Coordinate();
        if (ClearTarget(&rect) != 0) std::abort();
    }
    return 0;
}
