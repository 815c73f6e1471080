#include "kit/backends/sdl_desktop_scale.h"

#include "kit/backends/window_scale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Below this a display's own figure is a wrong size, not a screen.
constexpr double kLeastScreenDpi = 24.0;

bool WholeNumber(const char* text, int* value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n < 1 || n > kMaxWindowScale) return false;
    *value = static_cast<int>(n);
    return true;
}

// "Xft.dpi:\t192" on a line of its own, as xrdb writes it: the first with a
// number, whatever the number; present false when there is none.
struct XftSetting {
    bool present = false;
    double dpi = 0;
};

XftSetting XftDpi(const char* resources) {
    if (!resources) return XftSetting{};
    static const char kName[] = "Xft.dpi:";
    for (const char* line = resources; *line;) {
        const char* end = std::strchr(line, '\n');
        if (std::strncmp(line, kName, sizeof kName - 1) == 0) {
            char* after = nullptr;
            const double dpi = std::strtod(line + sizeof kName - 1, &after);
            if (after != line + sizeof kName - 1) return XftSetting{true, dpi};
        }
        if (!end) break;
        line = end + 1;
    }
    return XftSetting{};
}

}  // namespace

DesktopScale ScaleFromDesktop(const DesktopScaleHints& hints) {
    char why[64];
    int scale = 0;
    if (WholeNumber(hints.gdkScale, &scale)) {
        std::snprintf(why, sizeof why, "GDK_SCALE %d", scale);
        return DesktopScale{scale, why};
    }
    const XftSetting xft = XftDpi(hints.resources);
    // A setting past the largest scale is a mistake, as GDK_SCALE's is, and
    // would ask for a window of hundreds of megabytes; NaN fails both tests.
    if (xft.present && xft.dpi > 0 && xft.dpi <= kMaxWindowScale * kWindowBaseDpi) {
        std::snprintf(why, sizeof why, "Xft.dpi %g", xft.dpi);
        return DesktopScale{ScaleFromDpi(xft.dpi), why};
    }
    char refused[96] = "";
    if (xft.present)
        std::snprintf(refused, sizeof refused, " (Xft.dpi %g refused: %s)", xft.dpi,
                      xft.dpi > 0 ? "no desktop sets so much" : "no dpi is that");
    if (hints.displayDpi >= kLeastScreenDpi) {
        std::snprintf(why, sizeof why, "the display's %.0f dpi", hints.displayDpi);
        return DesktopScale{ScaleFromDpi(hints.displayDpi), std::string(why) + refused};
    }
    if (hints.displayDpi > 0) {
        // KWin's Xwayland says its screen is metres wide.
        std::snprintf(why, sizeof why, "no desktop setting (the display's %.2g dpi is no screen's)",
                      hints.displayDpi);
        return DesktopScale{1, std::string(why) + refused};
    }
    return DesktopScale{1, std::string("no desktop setting") + refused};
}
