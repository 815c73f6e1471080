// The runs prepared at load: exactly the pixels a transparent draw touches,
// never more bytes than the pixels themselves, and kept wherever they fit.
#include "kit/draw/picture.h"
#include "kit/handles.h"
#include "platform/platform.h"
#include "testing/lcg.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// 0 hole, 1 copied, 2 blended, as the pixel-by-pixel draw decides.
int KindOf(uint32_t pixel, bool hasAlpha) {
    if (!hasAlpha) return (pixel & 0xFFFFFFu) ? 1 : 0;
    const uint32_t alpha = pixel >> 24;
    return alpha == 0 ? 0 : alpha == 255 ? 1 : 2;
}

uint32_t PixelOfKind(int kind, bool hasAlpha, Lcg& random) {
    const uint32_t rgb = random.Next(0xFFFFFF) + 1;
    if (!hasAlpha) return kind == 0 ? 0u : rgb;
    const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random.Next(254);
    return alpha << 24 | (kind == 0 ? random.Next(0x1000000) : rgb);
}

// Stretches of one kind whose mean length is `meanRun`: 1 changes kind at
// nearly every pixel, the worst case; long ones are like the game's art.
Picture MakePicture(int width, int height, bool hasAlpha, int meanRun, uint32_t seed) {
    Lcg random(seed);
    Picture picture;
    picture.hasAlpha = hasAlpha;
    picture.image.width = width;
    picture.image.height = height;
    int kind = 0, left = 0;
    for (int i = 0; i < width * height; ++i) {
        if (left-- <= 0) {
            kind = (kind + 1 + static_cast<int>(random.Next(2))) % (hasAlpha ? 3 : 2);
            left = static_cast<int>(random.Next(2 * static_cast<uint32_t>(meanRun)));
        }
        picture.image.pixels.push_back(PixelOfKind(kind, hasAlpha, random));
    }
    return picture;
}

// What each pixel becomes by the runs: holes unless a run covers it.
std::vector<int> KindsByRuns(const Picture& picture) {
    std::vector<int> kinds(picture.image.pixels.size(), 0);
    for (int y = 0; y < picture.image.height; ++y) {
        for (uint32_t i = picture.rowRuns[y]; i < picture.rowRuns[y + 1]; ++i) {
            const PictureRun& run = picture.runs[i];
            EXPECT_GE(run.start, 0);
            EXPECT_GT(run.length, 0);
            EXPECT_LE(run.start + run.length, picture.image.width);
            for (int x = run.start; x < run.start + run.length && x < picture.image.width; ++x)
                kinds[static_cast<size_t>(y) * picture.image.width + x] += run.blend ? 2 : 1;
        }
    }
    return kinds;
}

TEST(PictureRuns, NeverOutweighThePixelsAndAreExactWhereKept) {
    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{1, 1},     {2, 1},   {1, 9},   {3, 40},  {40, 40},
                            {160, 120}, {301, 7}, {7, 301}, {1024, 2}};
    int kept = 0, dropped = 0;
    uint32_t seed = 1;
    for (const Shape& shape : shapes) {
        for (bool hasAlpha : {true, false}) {
            for (int meanRun : {1, 2, 3, 5, 40, 1000}) {
                Picture picture = MakePicture(shape.width, shape.height, hasAlpha, meanRun, seed++);
                SCOPED_TRACE(testing::Message()
                             << shape.width << "x" << shape.height
                             << (hasAlpha ? " alpha" : " keyed") << " runs of about " << meanRun);
                PreparePictureRuns(&picture);
                const size_t pixelBytes = picture.image.pixels.size() * sizeof(uint32_t);
                const size_t wouldTake =
                    PictureRunBytes(CountPictureRuns(picture), picture.image.height);
                if (!HasPictureRuns(picture)) {
                    EXPECT_TRUE(picture.runs.empty() && picture.rowRuns.empty());
                    EXPECT_EQ(picture.runs.capacity() + picture.rowRuns.capacity(), 0u);
                    // Dropped only when they would not have fitted.
                    EXPECT_GT(wouldTake, pixelBytes);
                    ++dropped;
                    continue;
                }
                ++kept;
                const size_t held = picture.runs.capacity() * sizeof(PictureRun) +
                                    picture.rowRuns.capacity() * sizeof(uint32_t);
                EXPECT_LE(held, pixelBytes);
                const std::vector<int> kinds = KindsByRuns(picture);
                for (size_t i = 0; i < kinds.size(); ++i)
                    ASSERT_EQ(kinds[i], KindOf(picture.image.pixels[i], hasAlpha))
                        << "pixel " << i % picture.image.width << ", " << i / picture.image.width;
            }
        }
    }
    // The table reaches both sides of the limit.
    EXPECT_GT(kept, 0);
    EXPECT_GT(dropped, 0);
}

TEST(PictureRuns, AlphaChangingAtEveryPixelIsDrawnPixelByPixelAlike) {
    ScopedKit kit;
    auto picture = std::make_unique<Picture>();
    picture->hasAlpha = true;
    picture->image.width = 512;
    picture->image.height = 4;
    for (int i = 0; i < 512 * 4; ++i)
        picture->image.pixels.push_back((i % 2 ? 0xFFu : 0x80u) << 24 | 0x204060u);
    PreparePictureRuns(picture.get());
    EXPECT_FALSE(HasPictureRuns(*picture));
    const int handle = HandleAdd(HandleKind::Picture, std::move(picture));
    ASSERT_EQ(DrawImageRotated(320, 240, 1.0, 0.0, handle, 1, 0), 0);
    // Over black: the opaque pixels as they are, the half-transparent ones
    // at about half strength, every other column.
    EXPECT_EQ(PixelAt(64, 238), 0x102030u);
    EXPECT_EQ(PixelAt(65, 238), 0x204060u);
    EXPECT_EQ(PixelAt(575, 241), 0x204060u);
    EXPECT_EQ(PixelAt(63, 240), 0u);
}

// The game's own pictures and tiles keep their runs, so their draws stay
// as fast as they were.
TEST(PictureRuns, TheGamesPicturesKeepThem) {
    ScopedKit kit;
    const std::string sozai = std::string(VELMORA_SOURCE_DIR) + "/sozai/";
    for (const char* name : {"title.png", "start.png", "exit.png", "sita.png"}) {
        SCOPED_TRACE(name);
        const int handle = LoadImageFile((sozai + name).c_str(), 0);
        ASSERT_GT(handle, 0);
        EXPECT_TRUE(HasPictureRuns(*HandleGet<Picture>(handle)));
    }
    int tiles[12];
    ASSERT_EQ(LoadTileSheet((sozai + "ball.png").c_str(), 12, 4, 3, 40, 40, tiles, 0), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(HasPictureRuns(*HandleGet<Picture>(tiles[i]))) << "tile " << i;
}

}  // namespace
