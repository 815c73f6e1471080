/*
 * Checks DrawLineSegment by drawing lines on a started kit and comparing the whole back buffer
 * with an expected frame built without the kit. Expected frames come from an error-term loop for
 * lines short enough to walk, from a rounded division for lines billions of pixels long, or from
 * rectangles written out by hand. Both references hand their pixels to the same run-drawing code,
 * which applies the thickness and drops what falls outside the screen. ScopedKit has to exist
 * before drawing, since without a started kit the call returns -1. Other cases probe single
 * pixels, or compare two drawings of the same line with each other.
 */
#include "kit/frame/frame_record.h"
#include "kit/kit_state.h"
#include "platform/platform.h"
#include "testing/test_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kInk = 0xFFFFFF;

// 64-bit, though the kit takes int: the references subtract end points, and INT_MAX - INT_MIN does
// not fit an int. The values themselves must still fit one, as Draw casts them back.
struct Segment {
    int64_t x1, y1, x2, y2;
};

std::string Describe(const Segment& s, int thickness = 1) {
    return "(" + std::to_string(s.x1) + ", " + std::to_string(s.y1) + ") -> (" +
           std::to_string(s.x2) + ", " + std::to_string(s.y2) + ") thickness " +
           std::to_string(thickness);
}

// What the back buffer should hold, 0x00RRGGBB.
class Frame {
public:
    Frame() : pixels_(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0) {}
    // Pixels outside the screen are dropped here, so the references can walk straight off an edge
    // without clipping anything themselves.
    void Put(int64_t x, int64_t y) {
        if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
            pixels_[static_cast<size_t>(y) * kScreenWidth + x] = kInk;
    }
    // A run of `thickness` pixels across the major axis, centred as the kit does.
    void PutRun(bool xMajor, int64_t major, int64_t minor, int thickness) {
        // Zero and negative thicknesses count as 1. An even thickness puts its extra pixel on the
        // side of the larger coordinate, whichever way the line runs: 4 around 20 gives 19 to 22,
        // and 2 gives 20 to 21.
        const int64_t t = std::max(thickness, 1);
        const int64_t from = std::max<int64_t>(minor - (t - 1) / 2, -1);
        // Both ends are cut to just outside the screen, so a thickness of INT_MAX costs a few
        // hundred steps and not billions. The larger screen side serves for both axes, and Put
        // drops the excess. When the run lies wholly off screen, from ends up above to and the
        // loop does nothing.
        const int64_t to = std::min<int64_t>(minor + t / 2, std::max(kScreenWidth, kScreenHeight));
        for (int64_t m = from; m <= to; ++m) xMajor ? Put(major, m) : Put(m, major);
    }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    bool Empty() const {
        return std::all_of(pixels_.begin(), pixels_.end(), [](uint32_t p) { return p == 0; });
    }

private:
    std::vector<uint32_t> pixels_;
};

// The textbook loop with an error term, over every step of the line.
Frame SteppedReference(const Segment& s, int thickness = 1) {
    Frame frame;
    const int64_t dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    // An exact diagonal counts as x-major, which shows once the line is thick: its runs are then
    // vertical.
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    int64_t a = xMajor ? s.x1 : s.y1, b = xMajor ? s.y1 : s.x1;
    // Twice the distance from the midpoint between two minor positions, scaled by major to stay in
    // integers. For (200, 200) to (202, 204), major is 4 and minor 2, so it starts at 0 and the x
    // of successive rows is 200, 201, 201, 202.
    int64_t decision = 2 * minor - major;
    // Stops one short of major, so the end point is left out, and a line whose points coincide
    // draws nothing.
    for (int64_t i = 0; i < major; ++i) {
        frame.PutRun(xMajor, a, b, thickness);
        // A tie steps away from the starting row or column. With > here, lines of slope one half
        // would come out different from the closed form, which rounds ties the same way.
        if (decision >= 0) {
            b += minorStep;
            decision -= 2 * major;
        }
        decision += 2 * minor;
        a += majorStep;
    }
    return frame;
}

// The ideal line worked out afresh at every major coordinate on the screen,
// with 128-bit products: usable for lines billions of pixels long.
Frame ClosedFormReference(const Segment& s, int thickness = 1) {
    Frame frame;
    const int64_t dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    const int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t a1 = xMajor ? s.x1 : s.y1, b1 = xMajor ? s.y1 : s.x1;
    const int64_t limit = xMajor ? kScreenWidth : kScreenHeight;
    for (int64_t a = 0; a < limit; ++a) {
        // Steps from the start to this coordinate, positive in the line's own direction: for a
        // line from 110 to 100, coordinate 109 gives 1.
        const int64_t i = (a - a1) * majorStep;
        // Leaves out the end point and everything beyond either end. It also guards the division
        // below: when the points coincide major is 0, and every coordinate is skipped.
        if (i < 0 || i >= major) continue;
        // i * minor / major rounded to nearest, with halves going up. With major 4 and minor 2,
        // steps 0 to 3 give 0, 1, 1, 2, as the stepped loop does. The product can reach about
        // 2^65, too much for 64 bits.
        const __int128 offset = (static_cast<__int128>(2 * i) * minor + major) / (2 * major);
        frame.PutRun(xMajor, a, b1 + minorStep * static_cast<int64_t>(offset), thickness);
    }
    return frame;
}

// Clears first, so that each comparison sees one line alone. A failed ASSERT_EQ returns from this
// helper only; the calling test goes on.
void Draw(const Segment& s, int thickness = 1, int colour = static_cast<int>(kInk)) {
    ClearTarget(nullptr);
    ASSERT_EQ(DrawLineSegment(static_cast<int>(s.x1), static_cast<int>(s.y1),
                              static_cast<int>(s.x2), static_cast<int>(s.y2), colour, thickness),
              0);
}

// Compares whole pixels over the whole screen, so stray ones anywhere count too. A mismatch gives
// one failure with the first wrong position, not one for each pixel.
void ExpectScreen(const Frame& expected, const std::string& what) {
    const std::vector<uint32_t>& actual = FrameForReading().pixels;
    ASSERT_EQ(actual.size(), expected.pixels().size());
    int wrong = 0;
    std::string first;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] == expected.pixels()[i]) continue;
        if (wrong++ == 0)
            first = "(" + std::to_string(i % kScreenWidth) + ", " +
                    std::to_string(i / kScreenWidth) + ")";
    }
    EXPECT_EQ(wrong, 0) << what << ": first wrong pixel at " << first;
}

TEST(DrawLineSegment, FailsWithoutAStartedKit) {
    EXPECT_EQ(DrawLineSegment(0, 0, 10, 10, -1, 1), -1);
}

// The last pixels are written out by hand, so the end rule does not rest on the reference alone.
// For (200, 200) to (230, 207), step 29 gives (2 * 29 * 7 + 30) / 60 = 7, hence (229, 207).
TEST(DrawLineSegment, DrawsTheFirstPointButNotTheLastInEveryDirection) {
    ScopedKit kit;
    struct Case {
        Segment line;
        int lastX, lastY;  // the last pixel drawn
    };
    const Case cases[] = {
        {{100, 100, 110, 100}, 109, 100},  // east
        {{110, 100, 100, 100}, 101, 100},  // west
        {{100, 100, 100, 110}, 100, 109},  // south
        {{100, 110, 100, 100}, 100, 101},  // north
        {{100, 100, 110, 110}, 109, 109},  // diagonals
        {{110, 110, 100, 100}, 101, 101},
        {{100, 110, 110, 100}, 109, 101},
        {{110, 100, 100, 110}, 101, 109},
        {{200, 200, 230, 207}, 229, 207},  // shallow, four octants
        {{200, 200, 170, 207}, 171, 207},
        {{200, 200, 230, 193}, 229, 193},
        {{200, 200, 170, 193}, 171, 193},
        {{200, 200, 207, 230}, 207, 229},  // steep, four octants
        {{200, 200, 193, 230}, 193, 229},
        {{200, 200, 207, 170}, 207, 171},
        {{200, 200, 193, 170}, 193, 171},
        {{300, 300, 301, 300}, 300, 300},  // one pixel long
        {{300, 300, 299, 301}, 300, 300},
    };
    for (const Case& c : cases) {
        const std::string what = Describe(c.line);
        Draw(c.line);
        EXPECT_EQ(PixelAt(static_cast<int>(c.line.x1), static_cast<int>(c.line.y1)), kInk) << what;
        EXPECT_EQ(PixelAt(c.lastX, c.lastY), kInk) << what;
        EXPECT_EQ(PixelAt(static_cast<int>(c.line.x2), static_cast<int>(c.line.y2)), 0u) << what;
        ExpectScreen(SteppedReference(c.line), what);
    }
}

// Thickness must not bring a point back: a run is drawn for each step along the line, and here
// there are none.
TEST(DrawLineSegment, CoincidingPointsDrawNothing) {
    ScopedKit kit;
    const Segment points[] = {
        {5, 5, 5, 5}, {0, 0, 0, 0}, {639, 479, 639, 479}, {INT_MIN, INT_MAX, INT_MIN, INT_MAX}};
    for (const Segment& p : points) {
        for (int thickness : {1, 3}) {
            Draw(p, thickness);
            EXPECT_EQ(LitPixelCount(), 0) << Describe(p, thickness);
        }
    }
}

// Lines that leave the screen anywhere, short enough to step through whole.
TEST(DrawLineSegment, ClipsLikeTheSteppedLine) {
    ScopedKit kit;
    uint32_t seed = 12345;
    // A fixed seed and unsigned wraparound give the same lines on every run. The braces around the
    // four calls below keep them in left-to-right order.
    auto next = [&seed](int64_t from, int64_t to) {
        seed = seed * 1664525u + 1013904223u;
        return from + static_cast<int64_t>(seed >> 8) % (to - from + 1);
    };
    int shown = 0;
    for (int n = 0; n < 300; ++n) {
        const Segment line{next(-900, 1540), next(-700, 1180), next(-900, 1540), next(-700, 1180)};
        const int thickness = n % 5 == 0 ? static_cast<int>(next(2, 9)) : 1;
        const Frame expected = SteppedReference(line, thickness);
        shown += !expected.Empty();
        Draw(line, thickness);
        ExpectScreen(expected, Describe(line, thickness));
    }
    EXPECT_GT(shown, 100);  // enough of them cross the screen to mean something
}

TEST(DrawLineSegment, ClipsLinesBillionsOfPixelsLong) {
    ScopedKit kit;
    struct Case {
        Segment line;
        int thickness;
        // Whether any of the line reaches the screen. It is checked against the reference, so a
        // reference that wrongly came out blank cannot agree unnoticed with a blank screen.
        bool shows;
    };
    const Case cases[] = {
        {{INT_MIN, 0, INT_MAX, 479}, 1, true},
        {{INT_MAX, 479, INT_MIN, 0}, 1, true},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 1, true},
        {{INT_MAX, INT_MIN + 700, INT_MIN + 700, INT_MAX}, 1, true},
        {{0, INT_MIN, 639, INT_MAX}, 1, true},
        {{-3, INT_MAX, 3, INT_MIN}, 1, true},
        {{INT_MIN, 240, INT_MAX, 240}, 1, true},
        {{320, INT_MAX, 320, INT_MIN}, 1, true},
        {{INT_MIN, -100, INT_MAX, 900}, 1, true},
        {{-1000000007, -723456789, 1999999973, 1446913573}, 1, true},
        {{INT_MIN, 0, INT_MAX, 479}, 7, true},
        {{INT_MIN, 240, INT_MAX, 240}, INT_MAX, true},
        {{320, INT_MIN, 321, INT_MAX}, INT_MAX, true},
        {{INT_MIN, INT_MIN, INT_MIN + 5, INT_MAX}, 1, false},
        {{INT_MIN, -1, INT_MAX, -1}, 1, false},
        {{INT_MAX, 0, INT_MAX, 479}, 1, false},
    };
    for (const Case& c : cases) {
        const std::string what = Describe(c.line, c.thickness);
        const Frame expected = ClosedFormReference(c.line, c.thickness);
        EXPECT_EQ(!expected.Empty(), c.shows) << what;
        Draw(c.line, c.thickness);
        ExpectScreen(expected, what);
    }
}

// A line from far away that passes the same lattice points as a short one
// shows the same pixels.
TEST(DrawLineSegment, FarEndPointsMatchANearbyLine) {
    ScopedKit kit;
    // With k = 2^30, -2 * k is INT_MIN and 2 * k - 1 is INT_MAX. The first far line has slope one
    // half and reaches (0, 0) after 2 * k steps, where the short one starts.
    const int64_t k = int64_t{1} << 30;
    const Segment pairs[][2] = {
        {{-2 * k, -k, 2 * k - 2, k - 1}, {0, 0, 1280, 640}},
        {{-k, -2 * k, k - 1, 2 * k - 2}, {0, 0, 640, 1280}},
        {{INT_MAX, -(k - 320), 639 - 2 * k, k}, {639, 0, -641, 640}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 640, 640}},
    };
    for (const auto& pair : pairs) {
        Draw(pair[1]);
        // A copy, as the next Draw clears and redraws the frame.
        const std::vector<uint32_t> nearby = FrameForReading().pixels;
        // Keeps two blank screens from passing as equal; the shortest of these lines lights 480
        // pixels.
        ASSERT_GT(LitPixelCount(), 400) << Describe(pair[1]);
        Draw(pair[0]);
        EXPECT_TRUE(FrameForReading().pixels == nearby) << Describe(pair[0]);
    }
}

TEST(DrawLineSegment, GameGridLeavesOnlyTheFarCornerOpen) {
    ScopedKit kit;
    const int white = MakeColor(255, 255, 255);
    // Calls the kit directly, as Draw would clear the lines already there. The columns light y 140
    // to 449 and the rows x 117 to 431, so (432, 450) is the end point of both a column and a row
    // and stays dark, while (117, 450) is the first point of the bottom row.
    for (int x = 117; x <= 432; x += 45) DrawLineSegment(x, 140, x, 450, white, 1);
    for (int y = 450; y >= 180; y -= 45) DrawLineSegment(117, y, 432, y, white, 1);
    EXPECT_EQ(PixelAt(432, 450), 0u);
    EXPECT_EQ(PixelAt(117, 140), kInk);
    EXPECT_EQ(PixelAt(117, 450), kInk);
    EXPECT_EQ(PixelAt(432, 140), kInk);
    EXPECT_EQ(PixelAt(431, 450), kInk);
    EXPECT_EQ(PixelAt(432, 449), kInk);
    EXPECT_EQ(PixelAt(117, 139), 0u);
}

TEST(DrawLineSegment, ThickLinesRunAcrossTheMajorAxis) {
    ScopedKit kit;
    struct Rect {
        int left, top, right, bottom;  // inclusive
    };
    struct Case {
        Segment line;
        int thickness;
        // Worked out by hand, so these cases check the centring apart from the references. Five
        // thick at y = 0 would cover -2 to 2, and the screen keeps 0 to 2.
        std::vector<Rect> covered;
    };
    const Case cases[] = {
        {{10, 20, 15, 20}, 3, {{10, 19, 14, 21}}},
        {{10, 20, 15, 20}, 4, {{10, 19, 14, 22}}},
        {{10, 20, 15, 20}, 2, {{10, 20, 14, 21}}},
        {{15, 20, 10, 20}, 5, {{11, 18, 15, 22}}},
        {{30, 40, 30, 44}, 2, {{30, 40, 31, 43}}},
        {{30, 44, 30, 40}, 3, {{29, 41, 31, 44}}},
        {{10, 20, 15, 20}, 0, {{10, 20, 14, 20}}},
        {{10, 20, 15, 20}, -7, {{10, 20, 14, 20}}},
        {{0, 0, 4, 0}, 5, {{0, 0, 3, 2}}},
        {{639, 479, 639, 475}, 6, {{637, 476, 639, 479}}},
        {{100, 100, 104, 104},
         3,
         {{100, 99, 100, 101}, {101, 100, 101, 102}, {102, 101, 102, 103}, {103, 102, 103, 104}}},
        {{200, 200, 202, 204},
         3,
         {{199, 200, 201, 200}, {200, 201, 202, 201}, {200, 202, 202, 202}, {201, 203, 203, 203}}},
    };
    for (const Case& c : cases) {
        Frame expected;
        for (const Rect& r : c.covered)
            for (int y = r.top; y <= r.bottom; ++y)
                for (int x = r.left; x <= r.right; ++x) expected.Put(x, y);
        Draw(c.line, c.thickness);
        ExpectScreen(expected, Describe(c.line, c.thickness));
    }
}

TEST(DrawLineSegment, WritesTheLow24BitsOfTheColour) {
    ScopedKit kit;
    // The top byte, 0xAB, must not reach the buffer: the other comparisons are of whole 32-bit
    // values and expect it to be zero.
    Draw({50, 60, 53, 60}, 1, static_cast<int>(0xAB123456u));
    for (int x = 50; x < 53; ++x) EXPECT_EQ(FrameForReading().Row(60)[x], 0x00123456u);
    Draw({50, 60, 53, 60}, 1, MakeColor(255, 255, 255));
    EXPECT_EQ(FrameForReading().Row(60)[50], 0x00FFFFFFu);
}

}  // namespace
