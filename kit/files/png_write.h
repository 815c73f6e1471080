// Writes pictures as PNG files, byte for byte the same for the same pixels.
#ifndef VELMORA_KIT_FILES_PNG_WRITE_H
#define VELMORA_KIT_FILES_PNG_WRITE_H

#include <cstdint>

// pixels: width * height values 0xAARRGGBB, rows top to bottom.
// withAlpha false writes RGB and ignores the top byte. path is a plain
// file-system path (not CP932). Returns false when the file cannot be written.
bool WritePngFile(const char* path, int width, int height, const uint32_t* pixels, bool withAlpha);

#endif
