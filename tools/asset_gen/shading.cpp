/*
 * Lights a surface from its normal with one fixed lamp: a base level, a diffuse part and a white
 * highlight. Colours may come out above 1.0, and alpha passes through.
 */
#include "tools/asset_gen/shading.h"

#include "tools/asset_gen/det_math.h"

#include <cmath>

Normal Normalized(Normal n) {
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (len <= 0.0) return {0.0, 0.0, 1.0};
    return {n.x / len, n.y / len, n.z / len};
}

Rgba Lit(const Rgba& base, Normal n, double shininess, double glint) {
    const Normal lamp = Normalized({-0.45, -0.7, 0.9});
    // Halfway between the lamp and a viewer straight ahead; the glint peaks where the normal
    // points this way.
    const Normal half = Normalized({lamp.x, lamp.y, lamp.z + 1.0});
    const double diffuse = Clamp(n.x * lamp.x + n.y * lamp.y + n.z * lamp.z, 0.0, 1.0);
    const double facing = Clamp(n.x * half.x + n.y * half.y + n.z * half.z, 0.0, 1.0);
    // Integer powers by squaring keep the glint free of libm.
    double shine = 1.0;
    double f = facing;
    // The exponent loses its fraction; 20 multiplies the fourth and sixteenth powers.
    for (int e = static_cast<int>(shininess); e > 0; e >>= 1) {
        if (e & 1) shine *= f;
        f *= f;
    }
    const double light = 0.42 + 0.72 * diffuse;
    const double white = shine * glint;
    return {base.r * light + white, base.g * light + white, base.b * light + white, base.a};
}
