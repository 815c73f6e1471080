#include "kit/backends/window_scale.h"

#include <algorithm>
#include <cmath>

int ScaleFromDpi(double dpi) {
    if (!(dpi > 0)) return 1;
    const double rounded = std::floor(dpi / kWindowBaseDpi + 0.5);
    return static_cast<int>(std::clamp(rounded, 1.0, static_cast<double>(kMaxWindowScale)));
}

int ScaleToFit(int scale, int width, int height, int frameWidth, int frameHeight, int areaWidth,
               int areaHeight) {
    if (areaWidth <= 0 || areaHeight <= 0) return std::max(scale, 1);
    while (scale > 1 &&
           (width * scale + frameWidth > areaWidth || height * scale + frameHeight > areaHeight))
        --scale;
    return std::max(scale, 1);
}

PictureLayout LayoutInWindow(int windowWidth, int windowHeight, int width, int height) {
    int scale = 1;
    if (width > 0 && height > 0)
        scale = std::max(1, std::min(windowWidth / width, windowHeight / height));
    // Halves rounded down on both sides of zero, so that a cut picture
    // loses as much on each side as a centred one gains.
    const auto half = [](int n) { return n >= 0 ? n / 2 : -((-n + 1) / 2); };
    return PictureLayout{scale, half(windowWidth - width * scale),
                         half(windowHeight - height * scale)};
}

PointsLayout LayoutInPoints(int width, int height, double ratio) {
    if (!(ratio > 0)) ratio = 1;
    const int scale = ScaleFromDpi(ratio * kWindowBaseDpi);
    // SDL makes a window of p points lround(p * ratio) pixels.
    const auto points = [ratio](int pixels) {
        int p = std::max(1, static_cast<int>(pixels / ratio));
        while (std::lround(p * ratio) < pixels) ++p;
        // Where p points are no whole number of pixels each compositor
        // rounds its own way (KWin 6 cuts 1279.5 to 1279, resampling the
        // window); a point more that is whole, a spare pixel, is shown one
        // for one by all.
        const auto whole = [](double x) { return std::fabs(x - std::round(x)) < 1e-6; };
        if (!whole(p * ratio) && whole((p + 1) * ratio) && (p + 1) * ratio - pixels <= 1) ++p;
        return p;
    };
    return PointsLayout{scale, points(width * scale), points(height * scale)};
}
