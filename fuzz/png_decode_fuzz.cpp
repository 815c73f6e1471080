// Any bytes as a PNG, as they are and with their chunk CRCs made right:
// refused with a reason and nothing kept, or a picture of allowed sides
// whose pixels fill it and follow the alpha rule.
#include "fuzz/png_chunks.h"
#include "kit/files/image_decode.h"

#include <algorithm>
#include <cstdlib>

namespace {

void Decode(const uint8_t* data, size_t size) {
    Picture picture;
    std::string reason;
    if (!DecodePng(data, size, &picture, &reason)) {
        if (reason.empty() || !picture.image.pixels.empty() || picture.image.width != 0)
            std::abort();
        return;
    }
    const Surface& image = picture.image;
    const uint64_t pixels = uint64_t(image.width) * uint64_t(image.height);
    if (image.width <= 0 || image.height <= 0 || pixels > kMaxPicturePixels ||
        image.pixels.size() != pixels)
        std::abort();
    if (!picture.hasAlpha)
        for (uint32_t p : image.pixels)
            if (p >> 24 != 0xFFu) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Decode(data, size);
    const std::vector<uint8_t> fixed = WithRightCrcs(data, size);
    if (!std::equal(fixed.begin(), fixed.end(), data)) Decode(fixed.data(), fixed.size());
    return 0;
}
