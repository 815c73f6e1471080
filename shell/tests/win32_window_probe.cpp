// For the Wine window test: what Windows itself says of the game's window,
// which the X side cannot show (its class, styles, client area and where
// that stands).
// Prints "name: value" lines; exits 1 when no window of the class is open.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main() {
    // The window's own pixels: Windows, and Wine 10, give a program that
    // is not DPI aware another's sizes scaled down to 96 dpi.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    HWND window = FindWindowW(L"D123987X", nullptr);
    if (!window) {
        std::printf("found: 0\n");
        return 1;
    }
    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    char captionUtf8[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, caption, -1, captionUtf8, sizeof captionUtf8, nullptr, nullptr);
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
    // Where the client area stands on the screen: the X window Wine makes
    // may hold some of the frame as well.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("client at: %ld,%ld\n", origin.x, origin.y);
    std::printf("centred: %d\n", std::abs(offCentreX) <= 1 && std::abs(offCentreY) <= 1);
    std::printf("caption bar: %d\n", (style & WS_CAPTION) == WS_CAPTION);
    std::printf("system menu: %d\n", (style & WS_SYSMENU) != 0);
    std::printf("minimise box: %d\n", (style & WS_MINIMIZEBOX) != 0);
    std::printf("maximise box: %d\n", (style & WS_MAXIMIZEBOX) != 0);
    std::printf("sizing border: %d\n", (style & WS_THICKFRAME) != 0);
    return 0;
}
