// The program's icon for desktop menus: a corner of the board where the
// first player has just won on the diagonal.
#ifndef VELMORA_ASSET_GEN_ICON_PICTURE_H
#define VELMORA_ASSET_GEN_ICON_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

// size x size pixels 0xAARRGGBB with straight alpha, rows top to bottom.
std::vector<uint32_t> IconPixels(int size);

// A size x size PNG with alpha; false if it cannot be written.
bool MakeIcon(const std::string& path, int size);

#endif
