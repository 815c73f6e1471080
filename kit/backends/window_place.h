// Where a window goes on the screen: centred on the primary monitor's work
// area, kept on the screen, its caption never above or left of it.
#ifndef VELMORA_KIT_BACKENDS_WINDOW_PLACE_H
#define VELMORA_KIT_BACKENDS_WINDOW_PLACE_H

struct PlaceRect {
    int x, y, w, h;
};

// What a desktop may say of its geometry: X11's coordinates are 16 bits,
// yet a work area is any 32-bit number. A rectangle beyond these bounds
// (or of negative size) is no geometry of a real screen, and every
// function below takes it for one not known.
constexpr int kPlaceLimit = 1 << 20;
bool PlaceRectBelievable(const PlaceRect& r);

// The part of the monitor a window may use: the monitor cut to the screen
// (a RandR monitor may run past the root window's edge, or lie wholly
// beyond it, when the screen is all there is) and to the work area the
// panels leave, when that part is not empty. w or h 0 when nothing is known.
PlaceRect UsableArea(const PlaceRect& monitor, const PlaceRect& screen, const PlaceRect& workArea);

// The top-left corner of a window of outer size w x h (its frame
// included): centred on the area when it fits there; else as near to that
// as keeps it wholly on the screen; and on a screen smaller than the
// window, at the area's top-left corner, so that its caption stays in reach.
struct PlacePoint {
    int x, y;
};
PlacePoint PlaceWindow(const PlaceRect& area, const PlaceRect& screen, int w, int h);

#endif
