#include "platform/platform.h"

// The 32-bit layout, whatever the screen: drawing reads the low 24 bits, and
// the unused top byte is set so that white comes out as -1.
int MakeColor(int red, int green, int blue) {
    const unsigned value = 0xFF000000u | (static_cast<unsigned>(red) & 0xFFu) << 16 |
                           (static_cast<unsigned>(green) & 0xFFu) << 8 |
                           (static_cast<unsigned>(blue) & 0xFFu);
    return static_cast<int>(value);
}
