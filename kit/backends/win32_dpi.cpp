// The window's scale on Windows: the monitor's DPI over 96, which Windows
// tells a program that says in its manifest that it is per-monitor DPI
// aware, lowered until the window with its frame fits the work area.
// The newer calls are looked up, so that Vista and 7 still start.
#include "kit/backends/win32_backend_state.h"
#include "kit/backends/window_scale.h"

#include <cstring>

namespace {

constexpr UINT kBaseDpi = 96;
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

using DpiForMonitorCall = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <typename Call>
Call SystemCall(const wchar_t* library, const char* name) {
    HMODULE module = LoadLibraryW(library);
    FARPROC found = module ? GetProcAddress(module, name) : nullptr;
    Call call;
    static_assert(sizeof call == sizeof found, "a function pointer is a function pointer");
    std::memcpy(&call, &found, sizeof call);
    return call;
}

}  // namespace

UINT Win32MonitorDpi(HMONITOR monitor) {
    // Windows 8.1 and later; before, one DPI for every monitor.
    static const auto dpiForMonitor =
        SystemCall<DpiForMonitorCall>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (dpiForMonitor && monitor && dpiForMonitor(monitor, kEffectiveDpi, &x, &y) == S_OK && x > 0)
        return x;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

SIZE Win32OuterSize(int clientWidth, int clientHeight, DWORD style, UINT dpi) {
    // Windows 10 1607 and later size the frame for the monitor's DPI.
    static const auto adjustForDpi =
        SystemCall<AdjustForDpiCall>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT frame{0, 0, clientWidth, clientHeight};
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, 0, dpi))
        AdjustWindowRect(&frame, style, FALSE);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

int Win32ScaleFor(HMONITOR monitor, UINT dpi, DWORD style, int width, int height) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    int areaWidth = 0, areaHeight = 0;
    if (monitor && GetMonitorInfoW(monitor, &info)) {
        areaWidth = info.rcWork.right - info.rcWork.left;
        areaHeight = info.rcWork.bottom - info.rcWork.top;
    }
    const SIZE outer = Win32OuterSize(width, height, style, dpi);
    return ScaleToFit(ScaleFromDpi(dpi), width, height, outer.cx - width, outer.cy - height,
                      areaWidth, areaHeight);
}
