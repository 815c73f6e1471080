// Sequences of frames of any drawing operations, through the kit's kept
// lists and again drawn at once: every present must leave the same pixels.
#include "fuzz/fuzz_kit.h"
#include "testing/frame_differential.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<int> pictures;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartKit();
    pictures = LoadDifferentialPictures(FuzzPath(""));
    if (pictures.empty()) {
        std::fprintf(stderr, "velmora fuzz: the pictures do not load\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzKeepLogSmall();
    const std::string difference = CompareRetainedWithDirect(data, size, pictures);
    if (!difference.empty()) {
        std::fprintf(stderr, "velmora fuzz: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
