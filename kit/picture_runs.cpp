// The runs of a picture, found once at load.
#include "kit/picture.h"

namespace {

enum class Kind { Hole, Copy, Blend };

// The same rules as the pixel-by-pixel draw: by alpha when the picture has
// it, otherwise pure black is a hole.
Kind KindOf(uint32_t pixel, bool hasAlpha) {
    if (!hasAlpha) return (pixel & 0xFFFFFFu) != 0 ? Kind::Copy : Kind::Hole;
    const uint32_t alpha = pixel >> 24;
    return alpha == 0 ? Kind::Hole : alpha == 0xFFu ? Kind::Copy : Kind::Blend;
}

}  // namespace

void PreparePictureRuns(Picture* picture) {
    const Surface& image = picture->image;
    picture->runs.clear();
    picture->rowRuns.clear();
    if (image.width <= 0 || image.height <= 0) return;
    picture->rowRuns.reserve(static_cast<size_t>(image.height) + 1);
    picture->rowRuns.push_back(0);
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* row = image.Row(y);
        for (int x = 0; x < image.width;) {
            const Kind kind = KindOf(row[x], picture->hasAlpha);
            int end = x + 1;
            while (end < image.width && KindOf(row[end], picture->hasAlpha) == kind) ++end;
            if (kind != Kind::Hole)
                picture->runs.push_back(PictureRun{x, end - x, kind == Kind::Blend});
            x = end;
        }
        picture->rowRuns.push_back(static_cast<uint32_t>(picture->runs.size()));
    }
    picture->runs.shrink_to_fit();
}
