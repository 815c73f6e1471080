// For the Wine window test: what Windows itself says of the game's window,
// which the X side cannot show (its class, styles, client area).
// Prints "name: value" lines; exits 1 when no window of the class is open.
// The system's own icon names in their wide form.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An icon's size and colour pixels; "none" when it cannot be read.
std::string IconSize(HICON icon, std::vector<DWORD>* pixels) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return "none";
    BITMAP bitmap{};
    HBITMAP colour = info.hbmColor ? info.hbmColor : info.hbmMask;
    GetObjectW(colour, sizeof bitmap, &bitmap);
    const int height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    pixels->assign(static_cast<size_t>(bitmap.bmWidth) * height, 0);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, colour, 0, height, pixels->data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return std::to_string(bitmap.bmWidth) + "x" + std::to_string(height);
}

}  // namespace

int main() {
    HWND window = FindWindowW(L"D123987X", nullptr);
    if (!window) {
        std::printf("found: 0\n");
        return 1;
    }
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    char captionUtf8[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, caption, -1, captionUtf8, sizeof captionUtf8, nullptr,
                        nullptr);
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int offCentreX = (outer.left + outer.right) - screenWidth;
    const int offCentreY = (outer.top + outer.bottom) - screenHeight;
    std::printf("found: 1\n");
    std::printf("caption: %s\n", captionUtf8);
    std::printf("client: %ldx%ld\n", client.right - client.left, client.bottom - client.top);
    std::printf("centred: %d\n", std::abs(offCentreX) <= 1 && std::abs(offCentreY) <= 1);
    std::printf("caption bar: %d\n", (style & WS_CAPTION) == WS_CAPTION);
    std::printf("system menu: %d\n", (style & WS_SYSMENU) != 0);
    std::printf("minimise box: %d\n", (style & WS_MINIMIZEBOX) != 0);
    std::printf("maximise box: %d\n", (style & WS_MAXIMIZEBOX) != 0);
    std::printf("sizing border: %d\n", (style & WS_THICKFRAME) != 0);
    // The class's icons, and whether the big one is only the system's default.
    std::vector<DWORD> big, small, fallback;
    const HICON bigIcon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    const HICON smallIcon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    std::printf("big icon: %s\n", IconSize(bigIcon, &big).c_str());
    std::printf("small icon: %s\n", IconSize(smallIcon, &small).c_str());
    IconSize(LoadIconW(nullptr, IDI_APPLICATION), &fallback);
    std::printf("default icon: %d\n", big == fallback);
    return 0;
}
