// Unscaled, unturned transparent draws go by the runs prepared at load; they
// must give exactly what the pixel-by-pixel draw gives.
#include "kit/draw/picture.h"
#include "kit/frame/frame_record.h"
#include "kit/handles.h"
#include "kit/kit_state.h"
#include "platform/platform.h"
#include "testing/lcg.h"
#include "testing/png_fixtures.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Rows of runs one to nine long of holes, opaque and part-transparent
// pixels (alpha 1 and 254 among them) in any order, plus a row all holes, a
// row all opaque and a row changing kind at every pixel. Without alpha a
// hole is pure black and anything else is opaque, however dark.
std::vector<uint32_t> Tricky(int width, int height, bool alpha, uint32_t seed) {
    Lcg random(seed);
    const uint32_t partial[] = {1, 2, 127, 128, 253, 254};
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            int kind = static_cast<int>(random.Next(3));
            int length = 1 + static_cast<int>(random.Next(9));
            if (y == 1) kind = 0, length = width;
            if (y == 2) kind = 1, length = width;
            if (y == 3) kind = x % 3, length = 1;
            for (int i = 0; i < length && x < width; ++i, ++x) {
                const uint32_t rgb = random.Next(0x1000000);
                const uint32_t dark = (rgb | 1u) & 0x010101u;
                if (!alpha)
                    pixels.push_back(kind == 0 ? 0u : kind == 1 ? rgb | 1u : dark);
                else if (kind == 0)
                    pixels.push_back(rgb);
                else if (kind == 1)
                    pixels.push_back(0xFF000000u | rgb);
                else
                    pixels.push_back(partial[random.Next(6)] << 24 | rgb);
            }
        }
    }
    return pixels;
}

// Different under every pixel, so a blend against the wrong pixel shows.
void FillPattern() {
    Surface& buffer = FrameForWriting();
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < buffer.width; ++x)
            buffer.Row(y)[x] = static_cast<uint32_t>(x * 0x010307 + y * 0x070301) & 0xFFFFFFu;
}

// The same picture without its runs, which the draw then does pixel by pixel.
int WithoutRuns(int handle) {
    const Picture* loaded = HandleGet<Picture>(handle);
    auto copy = std::make_unique<Picture>();
    copy->image = loaded->image;
    copy->hasAlpha = loaded->hasAlpha;
    return HandleAdd(HandleKind::Picture, std::move(copy));
}

int WithAllRuns(int handle) {
    const int copy = WithoutRuns(handle);
    Picture* picture = HandleGet<Picture>(copy);
    FindPictureRuns(picture, CountPictureRuns(*picture));
    return copy;
}

std::vector<uint32_t> DrawnOverPattern(int x, int y, int handle) {
    FillPattern();
    EXPECT_EQ(DrawImageRotated(x, y, 1.0, 0.0, handle, 1, 0), 0);
    return FrameForReading().pixels;
}

struct PictureCase {
    int width, height;
    bool alpha;
};

TEST(DrawRuns, GiveThePixelByPixelResultWhereverThePictureIsClipped) {
    ScopedKit kit;
    const PictureCase pictures[] = {{1, 1, true},   {1, 5, false},  {5, 4, true},  {37, 9, true},
                                    {37, 9, false}, {64, 6, false}, {3, 40, true}, {130, 7, true}};
    uint32_t seed = 1;
    for (const PictureCase& p : pictures) {
        const std::string name = "p" + std::to_string(seed) + ".png";
        WritePng(name, TruecolourPng(p.width, p.height, Tricky(p.width, p.height, p.alpha, seed),
                                     p.alpha));
        ++seed;
        const int loaded = LoadImageFile(name.c_str(), 0);
        ASSERT_GT(loaded, 0);
        // A picture of a few pixels is loaded without runs, which would
        // outweigh it; its clipping by runs is checked all the same.
        const int runs = HasPictureRuns(*HandleGet<Picture>(loaded)) ? loaded : WithAllRuns(loaded);
        ASSERT_TRUE(HasPictureRuns(*HandleGet<Picture>(runs)));
        const int plain = WithoutRuns(runs);
        ASSERT_FALSE(HasPictureRuns(*HandleGet<Picture>(plain)));
        const int w = p.width, h = p.height;
        // Top-left corners: inside, and cut at each edge from one column or
        // row in to one left over, and wholly off.
        const int corners[][2] = {{300, 200},     {-1, 200},  {1 - w, 200}, {639, 200},
                                  {641 - w, 200}, {300, -1},  {300, 1 - h}, {300, 479},
                                  {-3, -2},       {637, 478}, {-w, 200},    {300, 480}};
        for (const auto& corner : corners) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << (p.alpha ? " alpha" : " keyed")
                                            << " from " << corner[0] << ", " << corner[1]);
            const int x = corner[0] + w / 2, y = corner[1] + h / 2;
            EXPECT_EQ(DrawnOverPattern(x, y, runs), DrawnOverPattern(x, y, plain));
        }
    }
}

TEST(DrawRuns, BlendEveryAlphaExactly) {
    ScopedKit kit;
    // Column a has alpha a; the rows have different colours.
    const uint32_t colours[] = {0xFFFFFF, 0x000000, 0xC86400, 0x01FE80, 0x7F8081};
    const int height = static_cast<int>(sizeof colours / sizeof colours[0]);
    std::vector<uint32_t> pixels;
    for (uint32_t colour : colours)
        for (uint32_t a = 0; a < 256; ++a) pixels.push_back(a << 24 | colour);
    WritePng("a.png", TruecolourPng(256, height, pixels, true));
    const int runs = LoadImageFile("a.png", 0);
    ASSERT_GT(runs, 0);
    const int plain = WithoutRuns(runs);
    for (uint32_t under : {0x000000u, 0xFFFFFFu, 0x3F80C1u}) {
        for (int handle : {runs, plain}) {
            SCOPED_TRACE(testing::Message() << "over " << std::hex << under
                                            << (handle == runs ? " by runs" : " pixel by pixel"));
            std::vector<uint32_t>& buffer = FrameForWriting().pixels;
            std::fill(buffer.begin(), buffer.end(), under);
            ASSERT_EQ(DrawImageRotated(128, height / 2, 1.0, 0.0, handle, 1, 0), 0);
            for (int y = 0; y < height; ++y) {
                for (uint32_t a = 0; a < 256; ++a) {
                    uint32_t expected = 0;
                    for (int shift = 0; shift <= 16; shift += 8) {
                        const uint32_t s = colours[y] >> shift & 0xFF, d = under >> shift & 0xFF;
                        expected |= (s * a + d * (255 - a) + 127) / 255 << shift;
                    }
                    ASSERT_EQ(FrameForReading().Row(y)[a], expected)
                        << "alpha " << a << " row " << y;
                }
            }
        }
    }
}

}  // namespace
