// Pictures and tile sheets from PNG files.
#include "platform/platform.h"

#include "kit/draw/picture.h"
#include "kit/files/file_read.h"
#include "kit/files/image_decode.h"
#include "kit/files/refused_load.h"
#include "kit/handles.h"
#include "kit/kit_state.h"
#include "kit/log.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Far beyond any picture the game ships, and enough for the largest one the
// decoder accepts.
constexpr size_t kMaxPictureFileBytes = size_t{64} << 20;

// nullptr, with the reason logged, when there is no picture.
std::unique_ptr<Picture> LoadPicture(const char* path) {
    if (!KitDrawTarget()) {
        LogLoadRefusedNotStarted(path);
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    std::string reason;
    auto picture = std::make_unique<Picture>();
    if (!ReadWholeFile(path, kMaxPictureFileBytes, &bytes, &reason) ||
        !DecodePng(bytes.data(), bytes.size(), picture.get(), &reason)) {
        LogLine("%s: %s", Shown(path), reason.c_str());
        return nullptr;
    }
    return picture;
}

std::unique_ptr<Picture> CutTile(const Picture& sheet, int left, int top, int width, int height) {
    auto tile = std::make_unique<Picture>();
    tile->hasAlpha = sheet.hasAlpha;
    tile->image.width = width;
    tile->image.height = height;
    tile->image.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(sheet.image.Row(top + y) + left, width, tile->image.Row(y));
    PreparePictureRuns(tile.get());
    return tile;
}

}  // namespace

int LoadImageFile(const char* path, int) {
    std::unique_ptr<Picture> picture = LoadPicture(path);
    if (!picture) return -1;
    PreparePictureRuns(picture.get());
    // With its time in the log: how long start-up spends on each picture.
    LogLine("%s: loaded, %d x %d", Shown(path), picture->image.width, picture->image.height);
    return HandleAdd(HandleKind::Picture, std::move(picture));
}

int LoadTileSheet(const char* path, int count, int across, int down, int tileWidth, int tileHeight,
                  int* handles, int) {
    if (count <= 0 || across <= 0 || down <= 0 || tileWidth <= 0 || tileHeight <= 0 || !handles ||
        count > int64_t{across} * down) {
        LogLine("%s: bad tile sheet request (%d tiles, %d x %d of %d x %d pixels%s)", Shown(path),
                count, across, down, tileWidth, tileHeight, handles ? "" : ", nowhere to put them");
        return -1;
    }
    const std::unique_ptr<Picture> sheet = LoadPicture(path);
    if (!sheet) return -1;
    LogLine("%s: loaded, %d x %d, cutting %d tiles", Shown(path), sheet->image.width,
            sheet->image.height, count);
    const Surface& image = sheet->image;
    for (int i = 0; i < count; ++i) {
        const int64_t left = int64_t{tileWidth} * (i % across);
        const int64_t top = int64_t{tileHeight} * (i / across);
        if (left >= image.width || top >= image.height) {
            LogLine("%s: tile %d at (%lld, %lld) lies outside the %d x %d picture", Shown(path), i,
                    static_cast<long long>(left), static_cast<long long>(top), image.width,
                    image.height);
            // No released number may stay behind: a later load could reuse it.
            for (int made = 0; made < i; ++made) {
                HandleRelease(handles[made]);
                handles[made] = -1;
            }
            return -1;
        }
        // A tile running over the edge keeps only the part inside.
        const int width = static_cast<int>(std::min<int64_t>(tileWidth, image.width - left));
        const int height = static_cast<int>(std::min<int64_t>(tileHeight, image.height - top));
        handles[i] = HandleAdd(HandleKind::Picture, CutTile(*sheet, static_cast<int>(left),
                                                            static_cast<int>(top), width, height));
    }
    return 0;
}
