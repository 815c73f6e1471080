#include "tools/asset_gen/ico_write.h"

#include "kit/files/little_endian.h"

#include <cstdio>

namespace {

// A bottom-up 32-bit bitmap with its alpha, then the 1-bit mask that
// programs without alpha use: set where the picture is fully clear.
std::vector<unsigned char> BitmapEntry(const IcoImage& image) {
    const uint32_t size = static_cast<uint32_t>(image.size);
    const uint32_t maskStride = (size + 31) / 32 * 4;
    std::vector<unsigned char> out;
    Put32(out, 40);  // the header's own size
    Put32(out, size);
    Put32(out, size * 2);  // the colours and the mask, one above the other
    Put16(out, 1);         // planes
    Put16(out, 32);        // bits a pixel
    Put32(out, 0);         // uncompressed
    Put32(out, size * size * 4 + maskStride * size);
    for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution and palette: unused
    for (uint32_t y = size; y-- > 0;) {
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t p = image.pixels[y * size + x];
            out.push_back(static_cast<unsigned char>(p));
            out.push_back(static_cast<unsigned char>(p >> 8));
            out.push_back(static_cast<unsigned char>(p >> 16));
            out.push_back(static_cast<unsigned char>(p >> 24));
        }
    }
    for (uint32_t y = size; y-- > 0;) {
        std::vector<unsigned char> row(maskStride, 0);
        for (uint32_t x = 0; x < size; ++x) {
            if ((image.pixels[y * size + x] >> 24) == 0) row[x / 8] |= 0x80 >> (x % 8);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

bool WriteIcoFile(const std::string& path, const std::vector<IcoImage>& images) {
    std::vector<std::vector<unsigned char>> entries;
    for (const IcoImage& image : images) {
        if (image.size < 1 || image.size > 256) return false;
        if (image.png.empty() &&
            image.pixels.size() != static_cast<size_t>(image.size) * image.size)
            return false;
        entries.push_back(image.png.empty() ? BitmapEntry(image) : image.png);
    }
    std::vector<unsigned char> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon, not a cursor
    Put16(out, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // 256 is written as 0: the field is one byte.
        out.push_back(static_cast<unsigned char>(images[i].size & 0xFF));
        out.push_back(static_cast<unsigned char>(images[i].size & 0xFF));
        out.push_back(0);  // no palette
        out.push_back(0);
        Put16(out, 1);   // planes
        Put16(out, 32);  // bits a pixel
        Put32(out, static_cast<uint32_t>(entries[i].size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(entries[i].size());
    }
    for (const std::vector<unsigned char>& entry : entries)
        out.insert(out.end(), entry.begin(), entry.end());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}
