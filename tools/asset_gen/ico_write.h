// Writes a Windows icon file: several sizes of one picture in one .ico.
#ifndef VELMORA_ASSET_GEN_ICO_WRITE_H
#define VELMORA_ASSET_GEN_ICO_WRITE_H

#include <cstdint>
#include <string>
#include <vector>

struct IcoImage {
    int size = 0;                    // width and height, 1 to 256
    std::vector<uint32_t> pixels;    // 0xAARRGGBB top to bottom; stored as a bitmap
    std::vector<unsigned char> png;  // when not empty, stored as these PNG bytes instead
};

// The images in the order given; false if the file cannot be written.
bool WriteIcoFile(const std::string& path, const std::vector<IcoImage>& images);

#endif
