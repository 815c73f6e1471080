// Frames kept as lists of operations: whatever the game draws, the back
// buffer after a present holds what drawing every operation at once gives,
// and the window is sent only what changed.
#include "kit/backends/headless.h"
#include "kit/frame/frame_list.h"
#include "kit/frame/frame_record.h"
#include "kit/frame/frame_switches.h"
#include "kit/handles.h"
#include "platform/platform.h"
#include "testing/frame_differential.h"
#include "testing/png_fixtures.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

bool Same(const KitRect& a, const KitRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::vector<uint32_t> Screen() { return FrameForReading().pixels; }

TEST(RetainedFrames, RandomFramesGiveThePixelsOfDrawingEachOperationAtOnce) {
    ScopedKit kit;
    const std::vector<int> pictures = LoadDifferentialPictures(kit.dir());
    ASSERT_FALSE(pictures.empty());
    std::mt19937 random(20261216);
    DifferentialTally tally;
    for (int run = 0; run < 400; ++run) {
        std::vector<uint8_t> bytes(1024);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        const std::string difference =
            CompareRetainedWithDirect(bytes.data(), bytes.size(), pictures, &tally);
        ASSERT_EQ(difference, "") << "run " << run;
    }
    // The runs reached what they are for.
    EXPECT_GT(tally.longFrames, 50);
    EXPECT_GT(tally.capCrossings, 10);
    EXPECT_GT(tally.heldTicks, 100);
    EXPECT_GT(tally.resends, 20);
}

// The game's own frame: cleared, then drawn alike pass after pass.
void DrawBoardLike(int markerColumn, int discs) {
    ClearTarget(nullptr);
    for (int k = 0; k < 8; ++k) DrawLineSegment(117 + 45 * k, 140, 117 + 45 * k, 450, -1, 1);
    DrawTextAt(200, 30, "SPACE", -1, 0);
    DrawTextAt(140 + 45 * markerColumn, 120, "v", -1, 0);
    for (int d = 0; d < discs; ++d) DrawTextAt(132 + 45 * d, 420, "o", -1, 0);
}

TEST(RetainedFrames, SendOnlyTheRectanglesThatChanged) {
    ScopedKit kit;
    DrawBoardLike(0, 0);
    ASSERT_EQ(PresentFrame(), 0);
    ASSERT_EQ(HeadlessLastSent().size(), 1u) << "the first frame goes whole";
    EXPECT_TRUE(Same(HeadlessLastSent()[0], KitRect{0, 0, 640, 480}));

    struct Step {
        const char* what;
        int markerColumn, discs;
        std::vector<KitRect> sent;
    };
    const Step steps[] = {
        {"the same frame", 0, 0, {}},
        {"the same again", 0, 0, {}},
        {"a disc added at the end", 0, 1, {{132, 420, 140, 436}}},
        {"the marker moved", 1, 1, {{140, 120, 148, 136}, {185, 120, 193, 136}}},
        {"a disc taken away", 1, 0, {{132, 420, 140, 436}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        DrawBoardLike(step.markerColumn, step.discs);
        ASSERT_EQ(PresentFrame(), 0);
        const std::vector<KitRect>& sent = HeadlessLastSent();
        ASSERT_EQ(sent.size(), step.sent.size());
        for (const KitRect& want : step.sent) {
            bool found = false;
            for (const KitRect& got : sent) found = found || Same(got, want);
            EXPECT_TRUE(found) << want.left << "," << want.top << " " << want.right << ","
                               << want.bottom;
        }
    }
}

// A frame too long to keep is drawn at once: the same pixels, the whole
// frame sent, and the next frame compared with nothing.
TEST(RetainedFrames, AFrameOverTheCapIsDrawnAtOnce) {
    ScopedKit kit;
    const auto draw = [](int count, int shift) {
        ClearTarget(nullptr);
        for (int i = 0; i < count; ++i)
            DrawLineSegment(i % 640, (i / 640 + shift) % 480, 639 - i % 640, 479,
                            0x10101 * (i % 200), 1 + i % 3);
    };
    for (int count : {static_cast<int>(kMaxFrameOps) - 1, static_cast<int>(kMaxFrameOps),
                      static_cast<int>(kMaxFrameOps) + 1, 3 * static_cast<int>(kMaxFrameOps)}) {
        SCOPED_TRACE(count);
        FrameSetRetained(false);
        draw(count, 7);
        ASSERT_EQ(PresentFrame(), 0);
        const std::vector<uint32_t> direct = Screen();
        FrameSetRetained(true);
        draw(count, 0);
        ASSERT_EQ(PresentFrame(), 0);
        draw(count, 7);
        ASSERT_EQ(PresentFrame(), 0);
        EXPECT_TRUE(Screen() == direct);
        if (count > static_cast<int>(kMaxFrameOps)) {
            ASSERT_EQ(HeadlessLastSent().size(), 1u);
            EXPECT_TRUE(Same(HeadlessLastSent()[0], KitRect{0, 0, 640, 480}));
        }
    }
}

// A released picture's number may come back for another picture: the same
// call with the same number then draws something else, and must be redrawn.
TEST(RetainedFrames, APictureUnderAReusedHandleIsDrawnAnew) {
    ScopedKit kit;
    WritePng("red.png", TruecolourPng(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u), true));
    WritePng("blue.png", TruecolourPng(4, 4, std::vector<uint32_t>(16, 0xFF0000FFu), true));
    const int red = LoadImageFile("red.png", 0);
    ASSERT_GT(red, 0);
    ClearTarget(nullptr);
    DrawImageRotated(100, 100, 1.0, 0.0, red, 1, 0);
    ASSERT_EQ(PresentFrame(), 0);
    HandleRelease(red);
    const int blue = LoadImageFile("blue.png", 0);
    ASSERT_EQ(blue, red) << "the released number is given out again";
    ClearTarget(nullptr);
    DrawImageRotated(100, 100, 1.0, 0.0, blue, 1, 0);
    ASSERT_EQ(PresentFrame(), 0);
    EXPECT_EQ(PixelAt(100, 100), 0x0000FFu);
    ASSERT_EQ(HeadlessLastSent().size(), 1u);
    EXPECT_TRUE(Same(HeadlessLastSent()[0], KitRect{98, 98, 102, 102}));
}

// A frame read halfway is drawn as it goes from then on; the window still
// gets the last frame shown when it must be shown again meanwhile.
TEST(RetainedFrames, AReShowWhileAFrameIsHalfDrawnShowsTheLastFrame) {
    ScopedWorkDir dir;
    HeadlessConfig config;
    // Over half a second inactive: the kit shows the frame again then.
    config.ticks.resize(80);
    for (int tick = 1; tick < 50; ++tick) config.ticks[static_cast<size_t>(tick)].inactive = true;
    std::vector<std::vector<uint32_t>> presented;
    config.onPresent = [&](int, const uint32_t* pixels) {
        presented.emplace_back(pixels, pixels + 640 * 480);
    };
    HeadlessConfigure(config);
    ASSERT_EQ(PlatformInit(), 0);
    ClearTarget(nullptr);
    DrawLineSegment(10, 10, 100, 10, -1, 1);
    ASSERT_EQ(PresentFrame(), 0);
    ASSERT_EQ(presented.size(), 1u);
    const std::vector<uint32_t> shown = presented.back();
    ClearTarget(nullptr);
    DrawLineSegment(10, 20, 100, 20, -1, 1);
    EXPECT_EQ(PixelAt(50, 20), 0xFFFFFFu) << "read halfway";
    EXPECT_EQ(PixelAt(50, 10), 0u);
    EXPECT_EQ(IsKeyDown(1), 0) << "waits through the inactive ticks";
    ASSERT_GT(presented.size(), 1u) << "the last frame was shown again";
    for (size_t i = 1; i < presented.size(); ++i) EXPECT_TRUE(presented[i] == shown) << i;
    DrawLineSegment(10, 30, 100, 30, -1, 1);
    ASSERT_EQ(PresentFrame(), 0);
    EXPECT_EQ(PixelAt(50, 10), 0u);
    EXPECT_EQ(PixelAt(50, 20), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(50, 30), 0xFFFFFFu);
    EXPECT_TRUE(presented.back() == FrameForReading().pixels);
    ASSERT_EQ(PlatformEnd(), 0);
}

}  // namespace
