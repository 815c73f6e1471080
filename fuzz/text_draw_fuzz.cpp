// Any bytes as a CP932 text, drawn at any place in any colour, and given as
// the window's caption.
#include "fuzz/fuzz_kit.h"
#include "platform/platform.h"
#include "testing/byte_stream.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartKit();
    return 0;
}

// x, y, colour, then the text up to the end or its first zero byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    const int x = in.Coordinate();
    const int y = in.Coordinate();
    const auto colour = in.Take<int32_t>();
    const std::string text(reinterpret_cast<const char*>(in.rest()), in.restSize());
    if (DrawTextAt(x, y, text.c_str(), colour, 0) != 0) std::abort();
    if (SetWindowTitle(text.c_str()) != 0) std::abort();
    return 0;
}
