// The window's scale lowered to fit, where the picture stands in whatever
// window it gets, and the copy into it.
#include "kit/backends/window_scale.h"
#include "kit/backends/scaled_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

TEST(WindowScale, LoweredUntilTheWindowAndItsFrameFit) {
    struct Case {
        int scale, frameWidth, frameHeight, areaWidth, areaHeight, fitted;
    };
    // clang-format off
    const Case cases[] = {
        {2, 10, 40, 3840, 2110, 2},  // 4K with a panel
        {3, 0,  0,  1920, 1440, 3},  // exactly fits
        {3, 0,  1,  1920, 1440, 2},  // one row of frame too many
        {4, 10, 40, 2560, 1400, 2},
        {2, 10, 40, 1366, 728,  1},
        {1, 10, 40, 320,  200,  1},  // never below 1
        {2, 10, 40, 0,    0,    2},  // area unknown
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(
            ScaleToFit(c.scale, 640, 480, c.frameWidth, c.frameHeight, c.areaWidth, c.areaHeight),
            c.fitted)
            << c.scale << " in " << c.areaWidth << "x" << c.areaHeight;
}

TEST(WindowScale, PictureStandsCentredAtTheLargestWholeScale) {
    struct Case {
        int windowWidth, windowHeight, scale, x, y;
    };
    // clang-format off
    const Case cases[] = {
        {640,  480,  1, 0,    0},
        {1280, 960,  2, 0,    0},
        {1279, 960,  1, 319,  240},
        {3840, 2160, 4, 640,  120},   // fullscreen 4K: height decides
        {1920, 1080, 2, 320,  60},
        {641,  481,  1, 0,    0},     // odd spare pixels go right and down
        {643,  483,  1, 1,    1},
        {600,  400,  1, -20,  -40},   // cut centred
        {601,  479,  1, -20,  -1},
        {0,    0,    1, -320, -240},
    };
    // clang-format on
    for (const Case& c : cases) {
        const PictureLayout got = LayoutInWindow(c.windowWidth, c.windowHeight, 640, 480);
        EXPECT_EQ(got.scale, c.scale) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(got.x, c.x) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(got.y, c.y) << c.windowWidth << "x" << c.windowHeight;
    }
}

// A 4 x 3 frame whose every pixel differs, into a window pre-filled with a
// colour the copy must never leave behind where it wrote.
struct CopyFixture {
    static constexpr int kWidth = 4, kHeight = 3;
    static constexpr uint32_t kUntouched = 0xDEADBEEF;
    uint32_t frame[kWidth * kHeight];
    std::vector<uint32_t> window;
    WindowPixels target;

    CopyFixture(int windowWidth, int windowHeight, size_t pitch)
        : window(pitch * windowHeight, kUntouched),
          target{window.data(), pitch, windowWidth, windowHeight} {
        for (int i = 0; i < kWidth * kHeight; ++i) frame[i] = 0x010101u * (i + 1);
    }
    uint32_t At(int x, int y) const { return window[static_cast<size_t>(y) * target.pitch + x]; }
};

TEST(ScaledCopy, EveryFramePixelBecomesAWholeBlockInsideTheWrittenRectangle) {
    struct Case {
        const char* what;
        int windowWidth, windowHeight;
        KitRect rect;
        PictureLayout layout;
        uint32_t setBits;
        KitRect written;
    };
    // clang-format off
    const Case cases[] = {
        {"as it is",            4,  3, {0, 0, 4, 3}, {1, 0, 0},   0,           {0, 0, 4, 3}},
        {"twice, a part",       8,  6, {1, 1, 3, 2}, {2, 0, 0},   0,           {2, 2, 6, 4}},
        {"three times, placed", 20, 12, {0, 0, 4, 3}, {3, 4, 1},  0,           {4, 1, 16, 10}},
        {"cut on every side",   5,  4, {0, 0, 4, 3}, {2, -2, -1}, 0,           {0, 0, 5, 4}},
        {"cut mid-block",       3,  3, {0, 0, 4, 3}, {3, -4, -2}, 0,           {0, 0, 3, 3}},
        {"ARGB top byte set",   8,  6, {0, 0, 4, 3}, {2, 0, 0},   0xFF000000u, {0, 0, 8, 6}},
        {"a rect beyond the frame", 8, 6, {2, 2, 9, 9}, {2, 0, 0}, 0,          {4, 4, 8, 6}},
        {"wholly outside the window", 4, 3, {0, 0, 4, 3}, {1, 10, 0}, 0,      {0, 0, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A pitch wider than the window, as real surfaces have.
        CopyFixture f(c.windowWidth, c.windowHeight, c.windowWidth + 3);
        const KitRect got = ScaledCopy(f.frame, CopyFixture::kWidth, CopyFixture::kHeight, c.rect,
                                       c.layout, f.target, c.setBits);
        EXPECT_EQ(got.left, c.written.left);
        EXPECT_EQ(got.top, c.written.top);
        EXPECT_EQ(got.right, c.written.right);
        EXPECT_EQ(got.bottom, c.written.bottom);
        for (int y = 0; y < c.windowHeight; ++y) {
            for (int x = 0; x < static_cast<int>(f.target.pitch); ++x) {
                const bool inside =
                    x >= got.left && x < got.right && y >= got.top && y < got.bottom;
                if (!inside) {
                    ASSERT_EQ(f.At(x, y), CopyFixture::kUntouched) << x << "," << y;
                    continue;
                }
                // Floor division: x - layout.x is never negative inside.
                const int fx = (x - c.layout.x) / c.layout.scale;
                const int fy = (y - c.layout.y) / c.layout.scale;
                ASSERT_EQ(f.At(x, y), f.frame[fy * CopyFixture::kWidth + fx] | c.setBits)
                    << x << "," << y;
            }
        }
    }
}

TEST(WindowScale, FractionalOutputsGetTheWholeScaleTheyRoundTo) {
    struct Case {
        double ratio;
        int scale, pointsWidth, pointsHeight;
        int spare;  // pixels of the window beyond the picture, each way
    };
    // clang-format off
    const Case cases[] = {
        {1.0,  1, 640, 480, 0},
        {1.25, 1, 512, 384, 0},
        {1.5,  2, 854, 640, 1},   // 853 points would be 1279.5 pixels, rounded as it comes
        {1.75, 2, 732, 549, 1},   // no whole number of points is 1280 pixels
        {2.0,  2, 640, 480, 0},
        {2.5,  3, 768, 576, 0},
        {3.0,  3, 640, 480, 0},
        {0.0,  1, 640, 480, 0},   // unknown: as at 100 %
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        const PointsLayout got = LayoutInPoints(640, 480, c.ratio);
        EXPECT_EQ(got.scale, c.scale);
        EXPECT_EQ(got.width, c.pointsWidth);
        EXPECT_EQ(got.height, c.pointsHeight);
        // The window's pixels as SDL makes them hold the picture at that
        // scale, at its corner: no margin but the spare pixel.
        const double ratio = c.ratio > 0 ? c.ratio : 1;
        const int pixelsWidth = static_cast<int>(std::lround(got.width * ratio));
        const int pixelsHeight = static_cast<int>(std::lround(got.height * ratio));
        EXPECT_LE(pixelsWidth - 640 * got.scale, c.spare);
        EXPECT_LE(pixelsHeight - 480 * got.scale, c.spare);
        const PictureLayout layout = LayoutInWindow(pixelsWidth, pixelsHeight, 640, 480);
        EXPECT_EQ(layout.scale, got.scale);
        EXPECT_EQ(layout.x, 0);
        EXPECT_EQ(layout.y, 0);
    }
}

}  // namespace
