// The runs of a picture, found once at load.
#include "kit/draw/picture.h"

#include <cstddef>

namespace {

enum class Kind { Hole, Copy, Blend };

// The same rules as the pixel-by-pixel draw: by alpha when the picture has
// it, otherwise pure black is a hole.
Kind KindOf(uint32_t pixel, bool hasAlpha) {
    if (!hasAlpha) return (pixel & 0xFFFFFFu) != 0 ? Kind::Copy : Kind::Hole;
    const uint32_t alpha = pixel >> 24;
    return alpha == 0 ? Kind::Hole : alpha == 0xFFu ? Kind::Copy : Kind::Blend;
}

// Calls found(start, length, blend) for each run of one row, left to right.
template <typename Found>
void ForEachRun(const uint32_t* row, int width, bool hasAlpha, Found found) {
    for (int x = 0; x < width;) {
        const Kind kind = KindOf(row[x], hasAlpha);
        int end = x + 1;
        while (end < width && KindOf(row[end], hasAlpha) == kind) ++end;
        if (kind != Kind::Hole) found(x, end - x, kind == Kind::Blend);
        x = end;
    }
}

}  // namespace

size_t PictureRunBytes(size_t runs, int height) {
    return runs * sizeof(PictureRun) + (static_cast<size_t>(height) + 1) * sizeof(uint32_t);
}

void FindPictureRuns(Picture* picture, size_t count) {
    const Surface& image = picture->image;
    picture->runs.reserve(count);
    picture->rowRuns.reserve(static_cast<size_t>(image.height) + 1);
    picture->rowRuns.push_back(0);
    for (int y = 0; y < image.height; ++y) {
        ForEachRun(image.Row(y), image.width, picture->hasAlpha,
                   [&](int start, int length, bool blend) {
                       picture->runs.push_back(PictureRun{start, length, blend});
                   });
        picture->rowRuns.push_back(static_cast<uint32_t>(picture->runs.size()));
    }
}

size_t CountPictureRuns(const Picture& picture) {
    size_t count = 0;
    for (int y = 0; y < picture.image.height; ++y)
        ForEachRun(picture.image.Row(y), picture.image.width, picture.hasAlpha,
                   [&](int, int, bool) { ++count; });
    return count;
}

void PreparePictureRuns(Picture* picture) {
    const Surface& image = picture->image;
    picture->runs = std::vector<PictureRun>();
    picture->rowRuns = std::vector<uint32_t>();
    if (image.width <= 0 || image.height <= 0) return;
    // Counted first, so that a picture whose runs would outweigh its
    // pixels (alpha changing at every pixel, say) costs no more than them:
    // it is drawn pixel by pixel instead, and nothing is allocated twice.
    const size_t count = CountPictureRuns(*picture);
    if (PictureRunBytes(count, image.height) > image.pixels.size() * sizeof(uint32_t)) return;
    FindPictureRuns(picture, count);
}
