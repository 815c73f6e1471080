/*
 * Drives the kit through its public calls on the headless backend and checks return codes, pixels
 * and ticks. Where a test needs a script of ticks, it hands it to HeadlessConfigure before
 * PlatformInit, then steps through it by presenting and pumping; the simpler ones rely on
 * ScopedKit. Calls that act answer 0 or -1, while IsKeyDown answers 0 for a key that is not down.
 */
#include "kit/backends/headless.h"
#include "kit/frame/frame_record.h"
#include "kit/frame/frame_switches.h"
#include "kit/kit_state.h"
#include "platform/platform.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

namespace {

TEST(MakeColor, UsesThe32BitLayoutWithTheUnusedBitsSet) {
    struct Case {
        int r, g, b;
        unsigned expected;
    };
    // 18, 52, 86 is 0x12, 0x34, 0x56, so from the top the bytes are the unused one, red, green and
    // blue. White sets all 32 bits and is -1 as an int: here that is a colour, not a failure.
    const Case cases[] = {{255, 255, 255, 0xFFFFFFFFu}, {0, 0, 0, 0xFF000000u},
                          {255, 0, 0, 0xFFFF0000u},     {0, 255, 0, 0xFF00FF00u},
                          {0, 0, 255, 0xFF0000FFu},     {18, 52, 86, 0xFF123456u}};
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<unsigned>(MakeColor(c.r, c.g, c.b)), c.expected)
            << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(MakeColor(255, 255, 255), -1) << "before the kit starts";
    ScopedKit kit;
    EXPECT_EQ(MakeColor(255, 255, 255), -1) << "after the kit starts";
}

TEST(Lifecycle, OperationsFailBeforeTheKitStarts) {
    ScopedWorkDir dir;
    unsigned char keys[256];
    int tiles[12];
    EXPECT_EQ(SelectDrawTarget(kBackBuffer), -1);
    EXPECT_EQ(PresentFrame(), -1);
    EXPECT_EQ(PumpMessages(), -1);
    EXPECT_EQ(ClearTarget(nullptr), -1);
    EXPECT_EQ(SetWindowTitle("Velmora"), -1);
    EXPECT_EQ(IsKeyDown(1), 0);
    EXPECT_EQ(ReadAllKeys(keys), -1);
    EXPECT_EQ(LoadImageFile("sozai/title.png", 0), -1);
    EXPECT_EQ(LoadTileSheet("sozai/ball.png", 12, 4, 3, 40, 40, tiles, 0), -1);
    EXPECT_EQ(DrawTextAt(0, 0, "x", -1, 0), -1);
    EXPECT_EQ(DrawLineSegment(0, 0, 5, 5, -1, 1), -1);
    EXPECT_EQ(LoadSoundFile("sozai/Beat Rush.wav", 3, -1), -1);
    // Ending a kit that was not started counts as success, unlike the drawing and loading calls
    // above.
    EXPECT_EQ(PlatformEnd(), 0);
}

TEST(Lifecycle, StartsBlackAndSelectsOnlyTheBackBuffer) {
    ScopedKit kit;
    EXPECT_EQ(LitPixelCount(), 0);
    EXPECT_EQ(FrameForReading().width, 640);
    EXPECT_EQ(FrameForReading().height, 480);
    EXPECT_EQ(SelectDrawTarget(kBackBuffer), 0);
    EXPECT_EQ(SelectDrawTarget(0), -1);
    EXPECT_EQ(SetWindowTitle("Velmora"), 0);
}

TEST(ClearTarget, FillsTheWholeTargetOrARectangleWithBlack) {
    ScopedKit kit;
    auto fill = [] {
        for (uint32_t& p : FrameForWriting().pixels) p = 0x00FFFFFFu;
    };
    fill();
    EXPECT_EQ(ClearTarget(nullptr), 0);
    EXPECT_EQ(LitPixelCount(), 0);

    fill();
    // Right and bottom are exclusive: columns 10 to 29 and rows 20 to 24 go black, 20 * 5 = 100
    // pixels.
    const KitRect rect{10, 20, 30, 25};
    EXPECT_EQ(ClearTarget(&rect), 0);
    EXPECT_EQ(LitPixelCount(), 640 * 480 - 20 * 5);
    EXPECT_EQ(PixelAt(10, 20), 0u);
    EXPECT_EQ(PixelAt(29, 24), 0u);
    EXPECT_NE(PixelAt(30, 24), 0u);
    EXPECT_NE(PixelAt(29, 25), 0u);

    fill();
    // Clipped to the target, this covers rows 0 to 2 in full width, so 477 rows stay lit. The
    // inverted rectangle after it clears nothing and still succeeds.
    const KitRect beyond{-1000000, -5, 2000000000, 3};
    EXPECT_EQ(ClearTarget(&beyond), 0);
    EXPECT_EQ(LitPixelCount(), 640 * 477);
    const KitRect inverted{50, 50, 10, 10};
    EXPECT_EQ(ClearTarget(&inverted), 0);
    EXPECT_EQ(LitPixelCount(), 640 * 477);
}

TEST(Lifecycle, PresentShowsTheBackBufferAndPumpEndsOnClose) {
    ScopedWorkDir dir;
    HeadlessConfig config;
    config.ticks.resize(3);
    config.ticks[2].close = true;
    std::vector<uint32_t> shown;
    config.onPresent = [&](int, const uint32_t* pixels) {
        shown.assign(pixels, pixels + 640 * 480);
    };
    HeadlessConfigure(config);
    ASSERT_EQ(PlatformInit(), 0);
    FrameForWriting().pixels[5] = 0x123456;
    EXPECT_EQ(PresentFrame(), 0);
    ASSERT_EQ(shown.size(), 640u * 480u);
    EXPECT_EQ(shown[5], 0x123456u);
    // Moves the script on to tick 1; the next pump reaches tick 2, where the close is.
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(PresentFrame(), 0);
    EXPECT_EQ(PumpMessages(), -1) << "closed in tick 2";
    EXPECT_EQ(PresentFrame(), -1) << "a closed window shows nothing more";
    EXPECT_EQ(PlatformEnd(), 0);
}

TEST(Lifecycle, TheBackendHearsOfTheFirstPictureOnceAtItsPresent) {
    struct Case {
        const char* what;
        int firstLitPresent;  // 0: every frame black
        int expectedAt;
    };
    const Case cases[] = {
        {"lit from the first present", 1, 1},
        {"the title after a black first pass", 2, 2},
        {"lit late", 7, 7},
        {"black for a second's frames", 0, 60},
    };
    for (const Case& c : cases) {
        ScopedWorkDir dir;
        HeadlessConfig config;
        // More ticks than the 70 pumps below, so the script outlasts the loop.
        config.ticks.resize(100);
        HeadlessConfigure(config);
        ASSERT_EQ(PlatformInit(), 0) << c.what;
        // Black frames alike would be held; the count is of frames sent.
        FrameHoldSetEnabled(false);
        // Goes on past 60, the latest report expected, so that a second report would show as
        // another element in the list. Counting from 1 means a firstLitPresent of 0 matches no
        // present.
        for (int present = 1; present <= 70; ++present) {
            if (present == c.firstLitPresent) FrameForWriting().pixels[9] = 0x00FF00;
            ASSERT_EQ(PresentFrame(), 0) << c.what << ", present " << present;
            ASSERT_EQ(PumpMessages(), 0) << c.what << ", present " << present;
        }
        EXPECT_EQ(HeadlessFirstPictureCalls(), std::vector<int>{c.expectedAt}) << c.what;
        EXPECT_EQ(PlatformEnd(), 0);
    }
}

TEST(Lifecycle, KeysAreReadOnlyOnceTheWindowIsActiveAgain) {
    ScopedWorkDir dir;
    HeadlessConfig config;
    config.ticks.resize(6);
    config.ticks[0].inactive = true;
    config.ticks[1].inactive = true;
    config.ticks[1].keys[57] = 1;
    config.ticks[2].keys[28] = 1;
    HeadlessConfigure(config);
    ASSERT_EQ(PlatformInit(), 0);
    // Nothing is pumped here, yet tick 2 is reached: the kit passes over the two inactive ticks
    // before it answers, so key 57 of tick 1 is lost and key 28 of tick 2 is seen.
    EXPECT_EQ(IsKeyDown(57), 0) << "Space was held only while inactive";
    EXPECT_EQ(HeadlessCurrentTick(), 2);
    unsigned char keys[256];
    EXPECT_EQ(ReadAllKeys(keys), 0);
    EXPECT_EQ(keys[28], 1);
    // Numbers just outside the 256 keys, at either end, read as not down.
    EXPECT_EQ(IsKeyDown(256), 0);
    EXPECT_EQ(IsKeyDown(-1), 0);
    PlatformEnd();
}

}  // namespace
