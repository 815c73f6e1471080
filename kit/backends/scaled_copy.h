// The frame into a window's pixels at the picture's scale and place: each
// frame pixel a scale x scale block, by nearest neighbour.
#ifndef VELMORA_KIT_BACKENDS_SCALED_COPY_H
#define VELMORA_KIT_BACKENDS_SCALED_COPY_H

#include "kit/backends/window_scale.h"
#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

struct WindowPixels {
    uint32_t* pixels;
    size_t pitch;  // in pixels
    int width;
    int height;
};

// Copies the rectangle of the width x height frame into the window at the
// layout, clipped to the frame and to the window, every pixel ORed with
// setBits (an ARGB window must not take the back buffer's top byte for
// transparency). Returns the window's rectangle that was written, empty
// when none was.
KitRect ScaledCopy(const uint32_t* frame, int width, int height, const KitRect& rect,
                   const PictureLayout& layout, const WindowPixels& window, uint32_t setBits);

#endif
