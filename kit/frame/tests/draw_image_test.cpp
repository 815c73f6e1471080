/*
 * Draws small generated PNG pictures with DrawImageRotated and compares the back buffer, pixel by
 * pixel, with results worked out by hand or by a simpler route. Most tests load a picture, wipe
 * the buffer with Fill, draw, check the expected pixels and then count the lit ones, so that a
 * stray pixel fails as surely as a missing one. That count only works over black and with pictures
 * that hold no black, which is what Distinct provides. The blending test uses a coloured
 * background instead and reads whole pixel values. The last two tests cover handles that must be
 * refused.
 */
#include "kit/frame/frame_record.h"
#include "kit/handles.h"
#include "kit/kit_state.h"
#include "platform/platform.h"
#include "testing/png_fixtures.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Neither black nor equal in any two channels, so a skipped pixel cannot pass for a black one and
// swapped channels change a blend. Red 200 at alpha 128 over 0x40 gives (200*128 + 64*127 + 127) /
// 255 = 132, which is 0x84.
constexpr uint32_t kBackground = 0x406080;

// Every pixel different and none black: (column + 1, row + 1, 0x40).
std::vector<uint32_t> Distinct(int width, int height) {
    // Rows lie end to end, so column c of row r is at r * width + c. Each coordinate has one byte,
    // which keeps pixels distinct up to 255 columns and rows.
    std::vector<uint32_t> pixels;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            pixels.push_back(static_cast<uint32_t>((c + 1) << 16 | (r + 1) << 8 | 0x40));
    return pixels;
}

// Tests reuse one file name, so each call writes over the picture before it. The check on the
// handle is not fatal: a failed load is reported and its handle still returned.
int Load(const char* name, const TestPng& fixture) {
    WritePng(name, fixture);
    const int handle = LoadImageFile(name, 0);
    EXPECT_GT(handle, 0) << name;
    return handle;
}

// Asking for the buffer to write first draws whatever was recorded, then marks the frame as
// written by hand. Image calls after it are therefore rasterised straight away instead of joining
// a list.
void Fill(uint32_t rgb) {
    std::vector<uint32_t>& pixels = FrameForWriting().pixels;
    std::fill(pixels.begin(), pixels.end(), rgb);
}

// All 32 bits are returned, top byte included, and the coordinates must lie inside the buffer.
uint32_t RawAt(int x, int y) { return FrameForReading().Row(y)[x]; }

// The picture copied with its left column at `left`, wherever that is on
// screen, and nothing else lit.
void ExpectCopyAt(int64_t left, int64_t top, int width, int height,
                  const std::vector<uint32_t>& source, bool mirror) {
    // Counts the part of the picture that falls on the screen; for one wholly outside it stays 0,
    // and the final check then demands an empty screen.
    int visible = 0;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // 64-bit sums, so that a corner near the limits of int cannot overflow.
            const int64_t x = left + c, y = top + r;
            if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
            ++visible;
            // A mirrored row is read from its far end: with width 4, column 0 shows source column
            // 3.
            const int from = mirror ? width - 1 - c : c;
            // A fatal check leaves only this helper; the calling test goes on with its next case.
            ASSERT_EQ(PixelAt(static_cast<int>(x), static_cast<int>(y)),
                      source[static_cast<size_t>(r * width + from)])
                << "at " << x << ", " << y;
        }
    }
    EXPECT_EQ(LitPixelCount(), visible);
}

// x and y are the centre passed to the call. The corner is the centre less half the size, rounded
// down: 5 wide at 300 starts at 300 - 2 = 298, and 4 wide at 100 starts at 98.
struct PlaceCase {
    int width, height, x, y;
    int left, top;  // where the picture's top-left pixel must land
};

TEST(DrawImageRotated, UnscaledCopyCoversExactlyItsRectangle) {
    ScopedKit kit;
    const PlaceCase cases[] = {
        {40, 40, 140, 200, 120, 180}, {3, 5, 10, 10, 9, 8},       {4, 1, 100, 50, 98, 50},
        {1, 1, 7, 7, 7, 7},           {5, 2, 300, 300, 298, 299}, {2, 3, 50, 60, 49, 59},
    };
    for (const PlaceCase& c : cases) {
        const std::vector<uint32_t> source = Distinct(c.width, c.height);
        const int handle = Load("p.png", TruecolourPng(c.width, c.height, source, false));
        // The source has no black pixel to key out, so both settings of the flag must give the
        // same copy.
        for (int transparent = 0; transparent <= 1; ++transparent) {
            for (int mirror = 0; mirror <= 1; ++mirror) {
                SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " transparent "
                                                << transparent << " mirror " << mirror);
                Fill(0);
                EXPECT_EQ(DrawImageRotated(c.x, c.y, 1.0, 0.0, handle, transparent, mirror), 0);
                ExpectCopyAt(c.left, c.top, c.width, c.height, source, mirror != 0);
            }
        }
    }
}

TEST(DrawImageRotated, UnscaledCopyIsClippedAtEveryEdgeAndAnyCoordinate) {
    ScopedKit kit;
    const std::vector<uint32_t> source = Distinct(4, 4);
    const int handle = Load("p.png", TruecolourPng(4, 4, source, false));
    // The corner is the centre less 2. At x = -1 the columns run from -3 to 0 and one of them
    // shows; at x = -2 they run from -4 to -1 and none does.
    const PlaceCase cases[] = {
        {4, 4, 0, 0, -2, -2},       {4, 4, 639, 479, 637, 477}, {4, 4, 641, 240, 639, 238},
        {4, 4, 642, 240, 640, 238}, {4, 4, -1, 240, -3, 238},   {4, 4, -2, 240, -4, 238},
        {4, 4, 320, -1, 318, -3},   {4, 4, 320, 481, 318, 479},
    };
    for (const PlaceCase& c : cases) {
        for (int mirror = 0; mirror <= 1; ++mirror) {
            SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y << " mirror " << mirror);
            Fill(0);
            EXPECT_EQ(DrawImageRotated(c.x, c.y, 1.0, 0.0, handle, 1, mirror), 0);
            ExpectCopyAt(c.left, c.top, 4, 4, source, mirror != 0);
        }
    }
    // Taking half the width from INT_MIN would overflow an int. These calls must still return 0,
    // since the picture is valid and merely out of sight.
    const int far[] = {INT_MIN, INT_MIN + 1, -100000, 100000, INT_MAX - 1, INT_MAX};
    for (int x : far) {
        // At y = 240 only x keeps the picture off the screen, so each axis is also tried without
        // help from the other.
        for (int y : {INT_MIN, 240, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
            Fill(0);
            EXPECT_EQ(DrawImageRotated(x, y, 1.0, 0.0, handle, 1, 0), 0);
            // The same place again, scaled, turned and mirrored, so that the bounds of a turned
            // picture face the extreme coordinates too.
            EXPECT_EQ(DrawImageRotated(x, y, 2.0, 0.5, handle, 1, 1), 0);
            EXPECT_EQ(LitPixelCount(), 0);
        }
    }
}

// The first covered pixel is the centre less half the enlarged size, rounded down: 3 wide times 3
// is 9, so a centre of 200 starts at 200 - 4 = 196.
struct ScaleCase {
    int width, height, factor, x, y;
    int left, top;  // the first covered pixel
};

TEST(DrawImageRotated, WholeScalesRepeatEachPixelAsABlock) {
    ScopedKit kit;
    // clang-format off
    const ScaleCase cases[] = {
        {2, 2, 2, 100, 100, 98, 98}, {1, 1, 3, 100, 100, 99, 99}, {3, 1, 2, 100, 100, 97, 99},
        {3, 2, 3, 200, 200, 196, 197},
    };
    // clang-format on
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " times " << c.factor);
        const std::vector<uint32_t> source = Distinct(c.width, c.height);
        const int handle = Load("p.png", TruecolourPng(c.width, c.height, source, false));
        Fill(0);
        EXPECT_EQ(DrawImageRotated(c.x, c.y, c.factor, 0.0, handle, 1, 0), 0);
        // Dividing by the factor leads back to the source pixel. For 3x2 times 3, i = 4 and j = 5
        // give column 1 of row 1, index 1 * 3 + 1 = 4.
        for (int j = 0; j < c.height * c.factor; ++j)
            for (int i = 0; i < c.width * c.factor; ++i)
                ASSERT_EQ(PixelAt(c.left + i, c.top + j),
                          source[static_cast<size_t>(j / c.factor * c.width + i / c.factor)])
                    << i << ", " << j;
        // Rules out spill around the blocks: 3x2 times 3 must light exactly 54 pixels.
        EXPECT_EQ(LitPixelCount(), c.width * c.height * c.factor * c.factor);
    }
}

struct TurnCase {
    const char* name;
    double angle;
    int mirror;
    int positions[3][2];  // where the red, green and blue pixels land
};

// Unturned, red lies at x = 99 and blue at 101. A clockwise quarter lifts red to y = 99; mirrored
// first, red starts on the right and ends at y = 101. Mirroring left to right after the turn would
// leave the upright column as it was, so that case settles the order.
TEST(DrawImageRotated, TurnsClockwiseAboutTheCentreAndMirrorsFirst) {
    ScopedKit kit;
    const std::vector<uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF};
    const int handle = Load("p.png", TruecolourPng(3, 1, rgb, false));
    const TurnCase cases[] = {
        {"quarter", kPi / 2, 0, {{100, 99}, {100, 100}, {100, 101}}},
        {"quarter back", -kPi / 2, 0, {{100, 101}, {100, 100}, {100, 99}}},
        {"half", kPi, 0, {{101, 100}, {100, 100}, {99, 100}}},
        {"quarter mirrored", kPi / 2, 1, {{100, 101}, {100, 100}, {100, 99}}},
        {"mirrored, scale 1", 0.0, 1, {{101, 100}, {100, 100}, {99, 100}}},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(0);
        EXPECT_EQ(DrawImageRotated(100, 100, 1.0, c.angle, handle, 1, c.mirror), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(PixelAt(c.positions[i][0], c.positions[i][1]), rgb[static_cast<size_t>(i)]);
        EXPECT_EQ(LitPixelCount(), 3);
    }
}

// The mapping path and the direct copy must place a picture identically.
TEST(DrawImageRotated, NearlyUnturnedMappingMatchesTheDirectCopy) {
    ScopedKit kit;
    const int sizes[][2] = {{4, 3}, {5, 2}, {1, 1}, {40, 40}};
    for (const auto& size : sizes) {
        const int handle =
            Load("p.png", TruecolourPng(size[0], size[1], Distinct(size[0], size[1]), false));
        // Neither angle is exactly zero, yet both move a pixel 20 away from the centre by far less
        // than half a pixel. In doubles the sine of 2 * kPi comes out slightly negative, so the
        // two lean opposite ways.
        for (double angle : {1e-9, 2 * kPi}) {
            for (int mirror = 0; mirror <= 1; ++mirror) {
                SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " angle " << angle
                                                << " mirror " << mirror);
                Fill(0);
                DrawImageRotated(321, 240, 1.0, 0.0, handle, 1, mirror);
                // A copy, not a reference: the next Fill overwrites the same buffer.
                const std::vector<uint32_t> direct = FrameForReading().pixels;
                Fill(0);
                EXPECT_EQ(DrawImageRotated(321, 240, 1.0, angle, handle, 1, mirror), 0);
                EXPECT_TRUE(FrameForReading().pixels == direct);
            }
        }
    }
}

TEST(DrawImageRotated, UnusableScalesAndAnglesDrawNothing) {
    ScopedKit kit;
    const int handle = Load("p.png", TruecolourPng(4, 4, Distinct(4, 4), false));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each pair has at least one unusable value, and some pair a good scale with a bad angle or
    // the reverse, so both arguments have to be checked on their own.
    const double transforms[][2] = {{nan, 0.0},  {inf, 0.0}, {-inf, 0.0}, {0.0, 0.0},  {-1.0, 0.0},
                                    {-0.0, 1.0}, {1.0, nan}, {1.0, inf},  {2.0, -inf}, {nan, nan}};
    for (const auto& t : transforms) {
        SCOPED_TRACE(testing::Message() << "scale " << t[0] << " angle " << t[1]);
        Fill(0);
        // Such a request is no error: the handle is good, so the call returns 0 and simply draws
        // nothing.
        EXPECT_EQ(DrawImageRotated(320, 240, t[0], t[1], handle, 1, 0), 0);
        EXPECT_EQ(LitPixelCount(), 0);
    }
}

TEST(DrawImageRotated, ExtremeScalesStaySane) {
    ScopedKit kit;
    const int handle = Load("p.png", TruecolourPng(4, 4, Distinct(4, 4), false));
    // One picture pixel blown up over the whole screen.
    for (double angle : {0.0, 1.0}) {
        // Four picture pixels times the largest double is already infinity, so the bounds must
        // survive an overflowing size and still cover the whole screen.
        for (double scale : {1e300, std::numeric_limits<double>::max()}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " angle " << angle);
            Fill(0);
            EXPECT_EQ(DrawImageRotated(320, 240, scale, angle, handle, 1, 0), 0);
            EXPECT_EQ(LitPixelCount(), kScreenWidth * kScreenHeight);
        }
    }
    // The reciprocal of the smallest denormal overflows to infinity. A picture this small may
    // cover the centre of one screen pixel or of none, so either count passes.
    for (double scale : {1e-300, std::numeric_limits<double>::denorm_min()}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        Fill(0);
        EXPECT_EQ(DrawImageRotated(320, 240, scale, 0.3, handle, 1, 0), 0);
        EXPECT_LE(LitPixelCount(), 1);
    }
}

TestPng GreyAlpha(std::vector<uint8_t> samples) {
    TestPng fixture;
    // Samples come in pairs of grey and alpha, so six of them make three pixels. The size is read
    // before the vector is moved away.
    fixture.width = static_cast<int>(samples.size() / 2);
    fixture.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    fixture.rows = std::move(samples);
    return fixture;
}

TestPng Palette(std::vector<png_color> colours, std::vector<uint8_t> alpha) {
    TestPng fixture;
    fixture.width = static_cast<int>(colours.size());
    fixture.colorType = PNG_COLOR_TYPE_PALETTE;
    // Pixel i uses palette entry i, so each colour shows once, in order. This has to run before
    // the colours are moved out.
    for (size_t i = 0; i < colours.size(); ++i) fixture.rows.push_back(static_cast<uint8_t>(i));
    fixture.palette = std::move(colours);
    fixture.paletteAlpha = std::move(alpha);
    return fixture;
}

// The key names one colour that counts as transparent; the pixels themselves carry no alpha.
TestPng RgbKeyed(std::vector<uint32_t> pixels, png_color_16 key) {
    TestPng fixture = TruecolourPng(static_cast<int>(pixels.size()), 1, pixels, false);
    fixture.keyed = true;
    fixture.key = key;
    return fixture;
}

struct TransparencyCase {
    const char* name;
    TestPng png;
    int transparent;
    std::vector<uint32_t> expected;  // the row over kBackground, top byte 0
};

// With the flag set, rgba, tRNS palette and tRNS rgb pictures blend, so their opaque black stays
// black. The others drop exact black only: 0x010000 and 0x000001 remain, and grey+alpha loses
// black at alpha 255 but shows 200 at alpha 0. With the flag clear the colours are copied and
// alpha is ignored.
TEST(DrawImageRotated, AlphaBlendsWhileOtherPicturesKeyOutBlack) {
    ScopedKit kit;
    // 200,100,0 at alpha 128 over 0x40,0x60,0x80: (s*128 + d*127 + 127) / 255.
    const uint32_t half = 0x846240;
    // clang-format off
    const TransparencyCase cases[] = {
        {"rgba", TruecolourPng(4, 1, {0x80C86400, 0xFF000000, 0x00FFFFFF, 0xFF123456}, true), 1,
         {half, 0x000000, kBackground, 0x123456}},
        {"rgb", TruecolourPng(4, 1, {0x000000, 0x010000, 0x000001, 0xFFFFFF}, false), 1,
         {kBackground, 0x010000, 0x000001, 0xFFFFFF}},
        {"grey+alpha ignores alpha", GreyAlpha({0, 255, 200, 0, 100, 128}), 1,
         {kBackground, 0xC8C8C8, 0x646464}},
        {"palette with tRNS", Palette({{200, 100, 0}, {0, 0, 0}, {9, 9, 9}}, {128, 255, 0}), 1,
         {half, 0x000000, kBackground}},
        {"palette", Palette({{0, 0, 0}, {5, 6, 7}}, {}), 1, {kBackground, 0x050607}},
        {"rgb with tRNS", RgbKeyed({0x123456, 0x000000}, png_color_16{0, 0x12, 0x34, 0x56, 0}),
         1, {kBackground, 0x000000}},
        {"rgba opaque", TruecolourPng(2, 1, {0x80C86400, 0x00FFFFFF}, true), 0,
         {0xC86400, 0xFFFFFF}},
        {"rgb opaque", TruecolourPng(2, 1, {0x000000, 0x123456}, false), 0, {0x000000, 0x123456}},
        {"grey+alpha opaque", GreyAlpha({0, 255, 200, 0}), 0, {0x000000, 0xC8C8C8}},
    };
    // clang-format on
    for (const TransparencyCase& c : cases) {
        const int handle = Load("p.png", c.png);
        for (int mirror = 0; mirror <= 1; ++mirror) {
            // A full turn must give the same colours as no turn, so both ways of drawing share one
            // expected row.
            for (double angle : {0.0, 2 * kPi}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << " mirror " << mirror << " angle " << angle);
                Fill(kBackground);
                const int width = static_cast<int>(c.expected.size());
                // Adding half the width puts the left column at 100 for odd and even widths: 3
                // wide is centred on 101, 4 wide on 102.
                EXPECT_EQ(DrawImageRotated(100 + width / 2, 100, 1.0, angle, handle, c.transparent,
                                           mirror),
                          0);
                for (int i = 0; i < width; ++i) {
                    const int from = mirror ? width - 1 - i : i;
                    EXPECT_EQ(RawAt(100 + i, 100), c.expected[static_cast<size_t>(from)]) << i;
                }
                // The pixels just left and right of the row must keep the background.
                EXPECT_EQ(RawAt(99, 100), kBackground);
                EXPECT_EQ(RawAt(100 + width, 100), kBackground);
            }
        }
    }
}

TEST(DrawImageRotated, RefusesAnythingButALivePicture) {
    ScopedKit kit;
    const int picture = Load("p.png", TruecolourPng(2, 2, Distinct(2, 2), false));
    // Made before the release, so that it cannot take the released slot.
    const int sound = HandleAdd(HandleKind::Sound, std::make_unique<HandleObject>());
    ASSERT_GT(sound, 0);
    const int released = Load("q.png", TruecolourPng(2, 2, Distinct(2, 2), false));
    HandleRelease(released);
    // Besides numbers that name nothing, the list has a live handle of another kind and one
    // already released.
    for (int handle : {-1, 0, 1, sound, released, picture + 100, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(handle);
        // Tried as a plain copy and as a scaled, turned one, since both must refuse.
        EXPECT_EQ(DrawImageRotated(320, 240, 1.0, 0.0, handle, 1, 0), -1);
        EXPECT_EQ(DrawImageRotated(320, 240, 2.0, 1.0, handle, 0, 1), -1);
    }
    EXPECT_EQ(LitPixelCount(), 0);
    // The live picture still draws after all the refusals, which shows that the handle was the
    // reason for them.
    EXPECT_EQ(DrawImageRotated(320, 240, 1.0, 0.0, picture, 1, 0), 0);
    EXPECT_EQ(LitPixelCount(), 4);
}

TEST(DrawImageRotated, RefusesOnceTheKitHasEnded) {
    // Declared outside the block so that the number outlives the kit. Load reports a handle that
    // is not positive, so this starting value cannot quietly make the refusals below succeed.
    int handle = -1;
    {
        ScopedKit kit;
        handle = Load("p.png", TruecolourPng(2, 2, Distinct(2, 2), false));
    }
    EXPECT_EQ(DrawImageRotated(320, 240, 1.0, 0.0, handle, 1, 0), -1);
    EXPECT_EQ(DrawImageRotated(320, 240, 1.5, 0.5, handle, 1, 0), -1);
}

}  // namespace
