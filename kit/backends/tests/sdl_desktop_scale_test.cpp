// The window's scale from an X11 or Wayland desktop's settings.
#include "kit/backends/sdl_desktop_scale.h"

#include <gtest/gtest.h>

namespace {

// GDK_SCALE comes before Xft.dpi, and Xft.dpi before the display's dpi; a value that can't be used
// passes the choice on to the next. A dpi becomes a scale by dividing by 96 and rounding, with
// halves going up: 144 / 96 = 1.5 gives 2, 120 / 96 = 1.25 gives 1. The result is never below 1,
// so 72 dpi gives 1 as well.
TEST(WindowScale, DesktopSettingsCountInThePlayersOrder) {
    struct Case {
        const char* what;
        // Counts only as a whole number in range. "1.5", "", "0" and "200" are passed over, so
        // "1.5" beside an Xft.dpi of 192 still gives 2.
        const char* gdkScale;
        // The name must match whole and from the start of its line: neither "Xft.dpiX" nor
        // "my.Xft.dpi" is taken for Xft.dpi.
        const char* resources;
        // 0 stands for a display that reports nothing. Rows with a refused Xft.dpi set it to show
        // the fallback: 1e308 beside 192 gives 2.
        double dpi;
        int scale;
    };
    // Xft.dpi sits between two other resources, so a search that stops at the first line would
    // miss it.
    const char* hiDpi = "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n";
    // clang-format off
    const Case cases[] = {
        {"nothing set",                       nullptr, nullptr,                   0,   1},
        {"GDK_SCALE first",                   "2",     "Xft.dpi:\t96\n",          96,  2},
        {"GDK_SCALE=1 forces the small one",  "1",     hiDpi,                     192, 1},
        {"GDK_SCALE not a whole number",      "1.5",   hiDpi,                     0,   2},
        {"GDK_SCALE empty",                   "",      nullptr,                   144, 2},
        {"GDK_SCALE zero",                    "0",     nullptr,                   0,   1},
        {"GDK_SCALE absurd",                  "200",   nullptr,                   0,   1},
        {"Xft.dpi among other resources",     nullptr, hiDpi,                     96,  2},
        {"Xft.dpi first in the database",     nullptr, "Xft.dpi: 288",            0,   3},
        {"Xft.dpi 1.5 rounds up",             nullptr, "Xft.dpi:\t144\n",         0,   2},
        {"Xft.dpi 1.25 rounds down",          nullptr, "Xft.dpi:\t120\n",         0,   1},
        {"Xft.dpi below 96",                  nullptr, "Xft.dpi:\t72\n",          0,   1},
        {"Xft.dpi with no number",            nullptr, "Xft.dpi:\tlarge\n",       192, 2},
        {"a longer name is not Xft.dpi",      nullptr, "Xft.dpiX:\t192\n",        0,   1},
        {"a resource mentioning it",          nullptr, "my.Xft.dpi:\t192\n",      0,   1},
        {"Xft.dpi infinite",                  nullptr, "Xft.dpi:\tinf\n",         0,   1},
        {"Xft.dpi 1e9",                       nullptr, "Xft.dpi:\t1e9\n",         96,  1},
        {"Xft.dpi 1e308",                     nullptr, "Xft.dpi:\t1e308\n",       192, 2},
        {"Xft.dpi not a number",              nullptr, "Xft.dpi:\tnan\n",         0,   1},
        {"Xft.dpi at the largest scale",      nullptr, "Xft.dpi:\t1536\n",        0,   16},
        {"Xft.dpi just past it",              nullptr, "Xft.dpi:\t1537\n",        0,   1},
        {"the display's dpi last",            nullptr, "Xft.hinting:\t1\n",       190, 2},
        {"the display's dpi, 1.25",           nullptr, nullptr,                   120, 1},
        {"the display's dpi, 1.5",            nullptr, nullptr,                   144, 2},
        {"the display's dpi, absurdly low",   nullptr, nullptr,                   0.3, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        const DesktopScale got =
            ScaleFromDesktop(DesktopScaleHints{c.gdkScale, c.resources, c.dpi});
        EXPECT_EQ(got.scale, c.scale) << c.what << " (" << got.why << ")";
    }
    // The display's 96 would give scale 1, so the text has to name the setting that decided, not
    // the last one looked at.
    EXPECT_EQ(ScaleFromDesktop(DesktopScaleHints{nullptr, hiDpi, 96}).why, "Xft.dpi 192");
    // What was read, never "0 dpi".
    EXPECT_EQ(ScaleFromDesktop(DesktopScaleHints{nullptr, nullptr, 0.3}).why,
              "no desktop setting (the display's 0.3 dpi is no screen's)");
    // A refused setting is still told beside the one used in its place.
    EXPECT_EQ(ScaleFromDesktop(DesktopScaleHints{nullptr, "Xft.dpi:\t1e9\n", 96}).why,
              "the display's 96 dpi (Xft.dpi 1e+09 refused: no desktop sets so much)");
}

// A setting that is no dpi is said to be refused as one too large is, not
// taken for none.
TEST(WindowScale, EveryXftDpiPassedOverIsSaidToBeRefused) {
    // GDK_SCALE and the display's dpi are both left out, so the text can only come from Xft.dpi.
    // Infinity is refused as too large, like 1537, which is just past 16 * 96 = 1536; nan, zero
    // and negative values are refused as no dpi. A word such as "large" is not a number at all and
    // goes unmentioned.
    struct Case {
        const char* resources;
        const char* why;
    };
    // clang-format off
    const Case cases[] = {
        {"Xft.dpi:\tnan\n",  "no desktop setting (Xft.dpi nan refused: no dpi is that)"},
        {"Xft.dpi:\t-inf\n", "no desktop setting (Xft.dpi -inf refused: no dpi is that)"},
        {"Xft.dpi:\t-96\n",  "no desktop setting (Xft.dpi -96 refused: no dpi is that)"},
        {"Xft.dpi:\t0\n",    "no desktop setting (Xft.dpi 0 refused: no dpi is that)"},
        {"Xft.dpi:\tinf\n",  "no desktop setting (Xft.dpi inf refused: no desktop sets so much)"},
        {"Xft.dpi:\t1537\n", "no desktop setting (Xft.dpi 1537 refused: no desktop sets so much)"},
        {"Xft.dpi:\tlarge\n", "no desktop setting"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(ScaleFromDesktop(DesktopScaleHints{nullptr, c.resources, 0}).why, c.why)
            << c.resources;
}

}  // namespace
