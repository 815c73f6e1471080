// Showing a frame: copied into a 32-bit DIB section, blitted to the window,
// then paced. The DIB keeps the frame for WM_PAINT.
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
    info.bmiHeader.biBitCount = 32;     // 0x00RRGGBB, as the back buffer
    info.bmiHeader.biCompression = BI_RGB;
    memoryDc = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    bitmap = memoryDc ? CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0)
                      : nullptr;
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

bool BackendPresent(const uint32_t* pixels, int width, int height, bool changed) {
    Win32WindowState& state = Win32Window();
    if (!state.window || !pixels || !bits) return false;
    if (changed) {
        // GDI may still be reading the bits from the last blit.
        GdiFlush();
        const int w = std::min(width, frameWidth);
        const int h = std::min(height, frameHeight);
        for (int y = 0; y < h; ++y)
            std::memcpy(bits + static_cast<size_t>(y) * frameWidth,
                        pixels + static_cast<size_t>(y) * width, static_cast<size_t>(w) * 4);
        HDC dc = GetDC(state.window);
        const bool shown = dc && BitBlt(dc, 0, 0, w, h, memoryDc, 0, 0, SRCCOPY);
        if (dc) ReleaseDC(state.window, dc);
        // A locked workstation refuses GDI for a while; the game goes on, and
        // WM_PAINT shows the frame when the window can be seen again.
        if (!shown && !blitFailureLogged) {
            LogLine("the frame cannot be shown in the window (error %lu); going on",
                    GetLastError());
            blitFailureLogged = true;
        }
    }
    Win32PacerWait();
    return true;
}
