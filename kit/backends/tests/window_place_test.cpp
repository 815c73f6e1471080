/*
 * Checks, with tables of literal rectangles, how UsableArea cuts a monitor down to the part a
 * window may use and how PlaceWindow centres a window on such a part. The first two tests take
 * each function alone; the last feeds the result of one into the other, with numbers at the ends
 * of int.
 */
#include "kit/backends/window_place.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// EXPECT, not ASSERT, so a failing row reports each wrong field and the later rows still run.
void ExpectRect(const PlaceRect& got, const PlaceRect& want, const char* what) {
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.w, want.w) << what;
    EXPECT_EQ(got.h, want.h) << what;
}

TEST(WindowPlace, TheMonitorCutToTheScreenAndItsWorkArea) {
    struct Case {
        const char* what;
        // An empty workArea cuts nothing, and an empty screen leaves the monitor as it is. A
        // monitor at 1920 on a root 2560 wide keeps 2560 - 1920 = 640 columns; one at 3000 keeps
        // none, so the whole screen is wanted.
        PlaceRect monitor, screen, workArea, want;
    };
    // clang-format off
    const Case cases[] = {
        {"all known and inside",          {0, 0, 1920, 1080},    {0, 0, 1920, 1080}, {0, 32, 1920, 1048}, {0, 32, 1920, 1048}},
        {"past the root's right edge",    {1920, 0, 1920, 1080}, {0, 0, 2560, 1440}, {0, 0, 0, 0},        {1920, 0, 640, 1080}},
        {"wholly beyond the root",        {3000, 0, 800, 600},   {0, 0, 2560, 1440}, {0, 0, 0, 0},        {0, 0, 2560, 1440}},
        {"a work area elsewhere ignored", {0, 0, 1920, 1080},    {0, 0, 3840, 1080}, {1920, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {"no screen known",               {100, 100, 800, 600},  {0, 0, 0, 0},       {0, 0, 0, 0},        {100, 100, 800, 600}},
    };
    // clang-format on
    for (const Case& c : cases)
        ExpectRect(UsableArea(c.monitor, c.screen, c.workArea), c.want, c.what);
}

TEST(WindowPlace, CentredOnTheAreaKeptOnTheScreenCaptionInReach) {
    struct Case {
        const char* what;
        PlaceRect area, screen;
        int w, h;
        // Centred, then held on the screen: 1920 + (640 - 648) / 2 = 1916 is pulled back to 2560 -
        // 648 = 1912. Where the window is too tall, the area's top wins: 24 + (456 - 512) / 2 = -4
        // becomes 24, below the panel.
        PlacePoint want;
    };
    // clang-format off
    const Case cases[] = {
        {"centred on the area",            {0, 32, 1920, 1048},  {0, 0, 1920, 1080}, 648, 512, {636, 300}},
        {"a monitor's visible part",       {1920, 0, 640, 1080}, {0, 0, 2560, 1440}, 648, 512, {1912, 284}},
        {"a tiny monitor bottom right",    {2000, 1000, 560, 440}, {0, 0, 2560, 1440}, 648, 512, {1912, 928}},
        {"a screen smaller than it",       {0, 0, 320, 240},     {0, 0, 320, 240},   648, 512, {0, 0}},
        {"below a panel, screen too small", {0, 24, 600, 456},   {0, 0, 600, 480},   648, 512, {0, 24}},
        {"just fits the area",             {0, 0, 648, 512},     {0, 0, 648, 512},   648, 512, {0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const PlacePoint got = PlaceWindow(c.area, c.screen, c.w, c.h);
        EXPECT_EQ(got.x, c.want.x) << c.what;
        EXPECT_EQ(got.y, c.want.y) << c.what;
    }
}

// Numbers no real screen gives (an X client may set _NET_WORKAREA to
// anything): taken for unknown, with no arithmetic on them (the sanitizer
// build stops at an overflow).
TEST(WindowPlace, AbsurdGeometryIsTakenForUnknown) {
    constexpr int kMax = 2147483647;
    constexpr int kMin = -kMax - 1;
    const PlaceRect monitor{0, 0, 1920, 1080};
    const PlaceRect screen{0, 0, 1920, 1080};
    struct Case {
        const char* what;
        // An absurd work area leaves the monitor, an absurd monitor gives way to the screen, and
        // with nothing usable the result is empty.
        PlaceRect monitor, screen, workArea, want;
    };
    // clang-format off
    const Case cases[] = {
        {"a work area of INT_MAX",       monitor, screen, {kMax, kMax, kMax, kMax}, monitor},
        {"a work area at INT_MIN",       monitor, screen, {kMin, kMin, kMax, kMax}, monitor},
        {"a negative work area",         monitor, screen, {0, 0, -5, -5},           monitor},
        {"a monitor of INT_MAX",         {kMax, kMax, kMax, kMax}, screen, {0, 0, 0, 0}, screen},
        {"a monitor ending past INT_MAX", {kMax - 10, 0, 1920, 1080}, screen, {0, 0, 0, 0}, screen},
        {"a screen of INT_MAX",          monitor, {kMax, kMax, kMax, kMax}, {0, 0, 0, 0}, monitor},
        {"everything absurd",            {kMin, kMin, kMax, kMax}, {kMax, 0, kMax, kMax},
                                         {kMin, kMax, kMax, kMin}, {0, 0, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const PlaceRect got = UsableArea(c.monitor, c.screen, c.workArea);
        ExpectRect(got, c.want, c.what);
        // Placed on what came out, or on the absurd numbers themselves.
        const PlacePoint at = PlaceWindow(got, c.screen, 648, 512);
        // Bypasses UsableArea, so PlaceWindow itself has to bound such input, here with a window
        // of INT_MAX each way.
        const PlacePoint raw = PlaceWindow(c.workArea, c.monitor, kMax, kMax);
        EXPECT_LE(std::abs(at.x), kPlaceLimit) << c.what;
        EXPECT_LE(std::abs(raw.y), kPlaceLimit) << c.what;
    }
}

}  // namespace
