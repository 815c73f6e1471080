// Showing a frame: its changed rectangles copied into a 32-bit DIB section
// and blitted to the window; pacing to the refresh. The DIB keeps the frame
// for WM_PAINT.
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"
#include "kit/log.h"

#include <algorithm>
#include <cstring>

namespace {

HDC memoryDc = nullptr;
HBITMAP bitmap = nullptr;
HGDIOBJ previousBitmap = nullptr;
uint32_t* bits = nullptr;
int frameWidth = 0;
int frameHeight = 0;
bool blitFailureLogged = false;

}  // namespace

bool Win32FrameStart(int width, int height) {
    Win32FrameStop();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first, as the back buffer
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // 0x00RRGGBB, as the back buffer
    info.bmiHeader.biCompression = BI_RGB;
    memoryDc = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    bitmap =
        memoryDc ? CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0) : nullptr;
    if (!bitmap || !pixels) {
        Win32FrameStop();
        return false;
    }
    previousBitmap = SelectObject(memoryDc, bitmap);
    bits = static_cast<uint32_t*>(pixels);
    frameWidth = width;
    frameHeight = height;
    std::memset(bits, 0, static_cast<size_t>(width) * height * 4);
    blitFailureLogged = false;
    return true;
}

void Win32FramePaint(HDC dc) {
    if (memoryDc) BitBlt(dc, 0, 0, frameWidth, frameHeight, memoryDc, 0, 0, SRCCOPY);
}

void Win32FrameStop() {
    if (memoryDc && previousBitmap) SelectObject(memoryDc, previousBitmap);
    if (bitmap) DeleteObject(bitmap);
    if (memoryDc) DeleteDC(memoryDc);
    memoryDc = nullptr;
    bitmap = nullptr;
    previousBitmap = nullptr;
    bits = nullptr;
    frameWidth = frameHeight = 0;
}

bool BackendPresent(const uint32_t* pixels, int width, int height, const KitRect* rects,
                    int count) {
    Win32WindowState& state = Win32Window();
    if (!state.window || !pixels || !bits) return false;
    if (count <= 0) return true;
    const int w = std::min(width, frameWidth);
    const int h = std::min(height, frameHeight);
    // GDI may still be reading the bits from the last blit.
    GdiFlush();
    HDC dc = GetDC(state.window);
    bool shown = dc != nullptr;
    for (int i = 0; i < count; ++i) {
        const int x0 = std::max(rects[i].left, 0), y0 = std::max(rects[i].top, 0);
        const int x1 = std::min(rects[i].right, w), y1 = std::min(rects[i].bottom, h);
        if (x0 >= x1 || y0 >= y1) continue;
        for (int y = y0; y < y1; ++y)
            std::memcpy(bits + static_cast<size_t>(y) * frameWidth + x0,
                        pixels + static_cast<size_t>(y) * width + x0,
                        static_cast<size_t>(x1 - x0) * 4);
        shown = shown && BitBlt(dc, x0, y0, x1 - x0, y1 - y0, memoryDc, x0, y0, SRCCOPY);
    }
    if (dc) ReleaseDC(state.window, dc);
    // A locked workstation refuses GDI for a while; the game goes on, and
    // WM_PAINT shows the frame when the window can be seen again.
    if (!shown && !blitFailureLogged) {
        LogLine("the frame cannot be shown in the window (error %lu); going on", GetLastError());
        blitFailureLogged = true;
    }
    return true;
}

void BackendAwaitRefresh() { Win32PacerWait(); }
