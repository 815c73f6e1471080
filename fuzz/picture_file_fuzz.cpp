// Any bytes as a picture file (chunk CRCs made right), loaded whole or as a tile sheet cut by
// arguments from the first bytes. A failed sheet leaves no handle behind; a
// loaded one gives count distinct live pictures that can be drawn.
#include "fuzz/fuzz_kit.h"
#include "fuzz/png_chunks.h"
#include "kit/draw/picture.h"
#include "kit/handles.h"
#include "platform/platform.h"
#include "testing/byte_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

std::string path;
constexpr int kUntouched = 0x5A5A5A5A;
constexpr int kMaxTiles = 64;

// Small sides mostly, since tiles are cut from small pictures, and now and
// then a value that only a careless check would let through.
int SheetArgument(uint8_t byte, int small) {
    static constexpr int kOdd[] = {0, -1, INT_MIN, INT_MAX, 1 << 16, 1 << 30, -(1 << 30), 46341};
    if (byte >= 0xF8) return kOdd[byte & 7];
    return byte % small + 1;
}

bool WriteFile(const uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == size;
}

void DrawOnce(int handle) {
    if (DrawImageRotated(320, 240, 1.0, 0.0, handle, 1, 0) != 0) std::abort();
}

void LoadWhole() {
    const int handle = LoadImageFile(path.c_str(), 0);
    if (handle == -1) return;
    if (!HandleGet<Picture>(handle)) std::abort();
    DrawOnce(handle);
    HandleRelease(handle);
}

struct SheetRequest {
    int count, across, down, tileWidth, tileHeight;
};

SheetRequest ReadRequest(ByteReader& in) {
    // The count stays within the array, as the caller's side of the bargain.
    const auto countByte = in.Take<uint8_t>();
    SheetRequest request;
    request.count = countByte >= 0xFC ? (countByte & 1 ? -1 : 0) : countByte % kMaxTiles + 1;
    request.across = SheetArgument(in.Take<uint8_t>(), 8);
    request.down = SheetArgument(in.Take<uint8_t>(), 8);
    request.tileWidth = SheetArgument(in.Take<uint8_t>(), 40);
    request.tileHeight = SheetArgument(in.Take<uint8_t>(), 40);
    return request;
}

void LoadSheet(const SheetRequest& request) {
    const auto [count, across, down, tileWidth, tileHeight] = request;
    std::array<int, kMaxTiles> handles;
    handles.fill(kUntouched);
    const int status =
        LoadTileSheet(path.c_str(), count, across, down, tileWidth, tileHeight, handles.data(), 0);
    if (status != 0) {
        if (status != -1) std::abort();
        for (int h : handles)
            if (h != kUntouched && h != -1) std::abort();
        return;
    }
    std::set<int> distinct;
    for (int i = 0; i < kMaxTiles; ++i) {
        if (i >= count) {
            if (handles[i] != kUntouched) std::abort();
            continue;
        }
        const Picture* tile = HandleGet<Picture>(handles[i]);
        if (!tile || !distinct.insert(handles[i]).second || tile->image.width > tileWidth ||
            tile->image.height > tileHeight)
            std::abort();
    }
    DrawOnce(handles[0]);
    for (int i = 0; i < count; ++i) HandleRelease(handles[i]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartKit();
    path = FuzzPath("picture.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzKeepLogSmall();
    // One byte whole or sheet, five of sheet arguments, then the file.
    ByteReader in(data, size);
    const bool sheet = in.Take<uint8_t>() & 1;
    const SheetRequest request = ReadRequest(in);
    const std::vector<uint8_t> file = WithRightCrcs(in.rest(), in.restSize());
    if (!WriteFile(file.data(), file.size())) std::abort();
    if (sheet)
        LoadSheet(request);
    else
        LoadWhole();
    return 0;
}
