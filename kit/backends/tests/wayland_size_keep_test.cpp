// A shown native window's size: laid out again for new pixels to a point,
// asked back from a compositor's size once, left alone while fullscreen.
#include "kit/backends/wayland_size_keep.h"

#include <gtest/gtest.h>

namespace {

TEST(WaylandSizeKeep, EachStepFromWhatTheWindowIsNow) {
    const PointsLayout atTwo{2, 640, 480};
    const PointsLayout atOneAndAHalf = LayoutInPoints(640, 480, 1.5);
    struct Case {
        const char* what;
        PointsLayout wanted;
        int width, height;
        bool fullscreenOrMaximised;
        int refusedWidth, refusedHeight;
        WaylandSizeStep step;
    };
    // clang-format off
    const Case cases[] = {
        {"as asked",                         atTwo,         640,  480,  false, 0,    0,    WaylandSizeStep::kNone},
        {"the output now 150 %",             atOneAndAHalf, 640,  480,  false, 0,    0,    WaylandSizeStep::kLayOutAgain},
        {"a new density while fullscreen",   atOneAndAHalf, 1920, 1080, true,  0,    0,    WaylandSizeStep::kLayOutAgain},
        {"tiled, then let go at that size",  atTwo,         1916, 1053, false, 0,    0,    WaylandSizeStep::kAskAgain},
        {"the tile kept after asking once",  atTwo,         1916, 1053, false, 1916, 1053, WaylandSizeStep::kNone},
        {"another size after that",          atTwo,         958,  1053, false, 1916, 1053, WaylandSizeStep::kAskAgain},
        {"fullscreen",                       atTwo,         1920, 1080, true,  0,    0,    WaylandSizeStep::kNone},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WaylandWindowNow now{c.wanted, c.width, c.height, c.fullscreenOrMaximised};
        EXPECT_EQ(NextWaylandSizeStep(atTwo, now, c.refusedWidth, c.refusedHeight), c.step);
    }
    // Learnt only after mapping: asked at 1 pixel a point, at 2 now.
    const WaylandWindowNow learnt{atTwo, 640, 480, false};
    EXPECT_EQ(NextWaylandSizeStep(PointsLayout{1, 640, 480}, learnt, 0, 0),
              WaylandSizeStep::kLayOutAgain);
}

TEST(WaylandSizeKeep, SdlsRoundingIsNoNewDensity) {
    struct Case {
        double a, b;
        bool same;
    };
    // clang-format off
    const Case cases[] = {
        {1281.0 / 854, 1.5,       true},   // 150 %, a spare pixel
        {1067.0 / 800, 4.0 / 3,   true},   // 133 %, rounded
        {1.5,          1.5 + 1.0 / 120, false},  // fractional scales' least step
        {2.0,          1.5,       false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(SameDensity(c.a, c.b), c.same);
    }
}

}  // namespace
