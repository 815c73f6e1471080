// Showing a frame: its changed rectangles enlarged into a 32-bit DIB
// section of the client area's size and blitted to the window; pacing to
// the refresh. The DIB keeps the picture for WM_PAINT.
#include "kit/backend.h"
#include "kit/backends/scaled_copy.h"
#include "kit/backends/win32_backend_state.h"
#include "kit/draw/rect.h"
#include "kit/log.h"

#include <cstring>

namespace {

HDC memoryDc = nullptr;
HBITMAP bitmap = nullptr;
HGDIOBJ previousBitmap = nullptr;
uint32_t* bits = nullptr;
int bitsWidth = 0;
int bitsHeight = 0;
bool wholePending = false;  // the DIB is new: the next present sends all of the frame
bool blitFailureLogged = false;
bool resizeFailureLogged = false;

}  // namespace

bool Win32FrameStart(int clientWidth, int clientHeight) {
    Win32FrameStop();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = clientWidth;
    info.bmiHeader.biHeight = -clientHeight;  // top row first, as the back buffer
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
    bitsWidth = clientWidth;
    bitsHeight = clientHeight;
    std::memset(bits, 0, static_cast<size_t>(clientWidth) * clientHeight * 4);
    wholePending = true;
    blitFailureLogged = false;
    return true;
}

bool Win32FrameResize(int clientWidth, int clientHeight) {
    if (clientWidth <= 0 || clientHeight <= 0) return false;
    if (bits && clientWidth == bitsWidth && clientHeight == bitsHeight) return false;
    if (Win32FrameStart(clientWidth, clientHeight)) return true;
    if (!resizeFailureLogged) {
        LogLine("no picture of %dx%d for the window can be made (error %lu)", clientWidth,
                clientHeight, GetLastError());
        resizeFailureLogged = true;
    }
    return false;
}

void Win32FramePaint(HDC dc) {
    if (memoryDc) BitBlt(dc, 0, 0, bitsWidth, bitsHeight, memoryDc, 0, 0, SRCCOPY);
}

void Win32FrameStop() {
    if (memoryDc && previousBitmap) SelectObject(memoryDc, previousBitmap);
    if (bitmap) DeleteObject(bitmap);
    if (memoryDc) DeleteDC(memoryDc);
    memoryDc = nullptr;
    bitmap = nullptr;
    previousBitmap = nullptr;
    bits = nullptr;
    bitsWidth = bitsHeight = 0;
}

bool BackendPresent(const uint32_t* pixels, int width, int height, const KitRect* rects,
                    int count) {
    Win32WindowState& state = Win32Window();
    if (!state.window || !pixels || !bits) return false;
    if (count <= 0 && !wholePending) return true;
    const PictureLayout layout = LayoutInWindow(bitsWidth, bitsHeight, width, height);
    const WindowPixels window{bits, static_cast<size_t>(bitsWidth), bitsWidth, bitsHeight};
    // GDI may still be reading the bits from the last blit.
    GdiFlush();
    HDC dc = GetDC(state.window);
    bool shown = dc != nullptr;
    if (wholePending) {
        // Black around the picture, then all of it.
        std::memset(bits, 0, static_cast<size_t>(bitsWidth) * bitsHeight * 4);
        ScaledCopy(pixels, width, height, KitRect{0, 0, width, height}, layout, window, 0);
        shown = shown && BitBlt(dc, 0, 0, bitsWidth, bitsHeight, memoryDc, 0, 0, SRCCOPY);
        wholePending = false;
    } else {
        for (int i = 0; i < count; ++i) {
            const KitRect r = ScaledCopy(pixels, width, height, rects[i], layout, window, 0);
            if (IsEmpty(r)) continue;
            shown = shown && BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memoryDc,
                                    r.left, r.top, SRCCOPY);
        }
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
