// How large the window's picture is: a whole-number scale from the
// desktop's dots per inch, and where the picture stands in a window of any
// size. Every game pixel becomes a scale x scale block, so the picture
// stays sharp.
#ifndef VELMORA_KIT_BACKENDS_WINDOW_SCALE_H
#define VELMORA_KIT_BACKENDS_WINDOW_SCALE_H

// The dots per inch of scale 1; beyond the largest scale a setting is a
// mistake, not a screen.
constexpr double kWindowBaseDpi = 96.0;
constexpr int kMaxWindowScale = 16;

// dots per inch over 96, to the nearest whole number, at least 1.
int ScaleFromDpi(double dpi);

// The scale lowered until width x height at that scale, with frame pixels
// of decoration around it, fits an area of areaWidth x areaHeight; never
// below 1. An area of 0 x 0 is unknown and fits anything.
int ScaleToFit(int scale, int width, int height, int frameWidth, int frameHeight, int areaWidth,
               int areaHeight);

// The picture in a window: the largest whole scale at which it fits (at
// least 1), and its top-left corner in the window, centred; negative when
// even scale 1 does not fit and the picture is cut.
struct PictureLayout {
    int scale;
    int x;
    int y;
};

PictureLayout LayoutInWindow(int windowWidth, int windowHeight, int width, int height);

// A Wayland window on an output of `ratio` pixels to a point, 1.5 at
// 150 %: the picture at the whole scale the ratio rounds to, and the
// fewest points whose pixels, rounded as SDL rounds them, hold it, so that
// the compositor shows the window's pixels one for one and nothing is
// enlarged twice.
struct PointsLayout {
    int scale;
    int width;  // in points
    int height;
};

PointsLayout LayoutInPoints(int width, int height, double ratio);

#endif
