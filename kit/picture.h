// A loaded picture or tile.
#ifndef VELMORA_KIT_PICTURE_H
#define VELMORA_KIT_PICTURE_H

#include "kit/handles.h"
#include "kit/surface.h"

struct Picture : HandleObject {
    static constexpr HandleKind kKind = HandleKind::Picture;
    Surface image;          // 0xAARRGGBB
    bool hasAlpha = false;  // blended by alpha; otherwise pure black is a hole
};

#endif
