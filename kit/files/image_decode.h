// PNG bytes to a picture. Knows nothing of files, handles or the kit, so it
// can be fed anything.
#ifndef VELMORA_KIT_FILES_IMAGE_DECODE_H
#define VELMORA_KIT_FILES_IMAGE_DECODE_H

#include "kit/draw/picture.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Refused before any pixel memory is taken: 16 M pixels is 64 MiB decoded.
constexpr uint32_t kMaxPictureSide = 16384;
constexpr uint64_t kMaxPicturePixels = uint64_t{16} << 20;

// Fills picture->image (0xAARRGGBB) and picture->hasAlpha. Colour pictures
// with an alpha channel or a tRNS chunk keep their alpha; every other
// picture, and every grey one, gets alpha 0xFF and hasAlpha false.
// false with a short reason, leaving the picture empty.
bool DecodePng(const unsigned char* data, size_t size, Picture* picture, std::string* reason);

#endif
