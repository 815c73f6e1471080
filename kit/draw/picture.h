// A loaded picture or tile.
#ifndef VELMORA_KIT_DRAW_PICTURE_H
#define VELMORA_KIT_DRAW_PICTURE_H

#include "kit/draw/surface.h"
#include "kit/handles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A stretch of one picture row that a transparent draw copies or blends
// alike; the pixels between runs are holes and are skipped.
struct PictureRun {
    int start;  // first column
    int length;
    bool blend;  // partly transparent: mixed by alpha; otherwise copied
};

// Tells pictures apart for the whole run: a handle number may be given out
// again after a release, a serial never is.
inline uint64_t NewPictureSerial() {
    static uint64_t last = 0;
    return ++last;
}

struct Picture : HandleObject {
    static constexpr HandleKind kKind = HandleKind::Picture;
    uint64_t serial = NewPictureSerial();
    Surface image;          // 0xAARRGGBB
    bool hasAlpha = false;  // blended by alpha; otherwise pure black is a hole
    // Row y's runs are runs[rowRuns[y]] up to runs[rowRuns[y + 1]]; both stay
    // empty until PreparePictureRuns, and draws then go pixel by pixel.
    std::vector<PictureRun> runs;
    std::vector<uint32_t> rowRuns;
};

// Finds the runs once the pixels and hasAlpha are final, so that an
// unscaled, unturned transparent draw needs no test per pixel. Leaves
// none when they would take more bytes than the pixels.
void PreparePictureRuns(Picture* picture);

// What `runs` runs of a picture `height` rows high take, with their row index.
size_t PictureRunBytes(size_t runs, int height);

// The pieces of PreparePictureRuns: how many runs the picture has, and all
// of them into the empty runs and rowRuns, whatever they cost.
size_t CountPictureRuns(const Picture& picture);
void FindPictureRuns(Picture* picture, size_t count);

// True when the runs were prepared for the picture as it now is.
inline bool HasPictureRuns(const Picture& picture) {
    return picture.image.height > 0 &&
           picture.rowRuns.size() == static_cast<size_t>(picture.image.height) + 1;
}

#endif
