// Light for every painted shape: one lamp up and to the left, in front.
#ifndef VELMORA_ASSET_GEN_SHADING_H
#define VELMORA_ASSET_GEN_SHADING_H

#include "tools/asset_gen/canvas.h"

struct Normal {
    double x;
    double y;
    double z;  // towards the viewer
};

Normal Normalized(Normal n);

// base lit by the lamp, with a white glint where the surface faces it.
Rgba Lit(const Rgba& base, Normal n, double shininess, double glint);

#endif
