// The window: its class, size and place, caption, and closing it again.
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"
#include "kit/log.h"

#include <imm.h>

#include <algorithm>
#include <string>

namespace {

// A caption with the system menu, minimise and close boxes; no sizing
// border and no maximise box, as the picture has one size.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kDefaultRefreshHz = 60;

bool classRegistered = false;
bool displayHeld = false;

// The program's own icon (its resource 1, desktop/windows/velmora.rc.in)
// in the size the system asks for; the system's default in a program
// without one, as the tests are.
HICON ProgramIcon(int widthMetric, int heightMetric) {
    HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                             GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric),
                             LR_DEFAULTCOLOR | LR_SHARED);
    return icon ? static_cast<HICON>(icon) : LoadIconW(nullptr, IDI_APPLICATION);
}

bool RegisterWindowClass() {
    if (classRegistered) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Win32WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // Alt-tab shows the big one; the caption and the task bar the small one.
    windowClass.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
    windowClass.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // D123987X, odd but fixed: a second copy finds the first by this class and stops.
    windowClass.lpszClassName = kWin32WindowClass;
    classRegistered = RegisterClassExW(&windowClass) != 0;
    return classRegistered;
}

// Where a window of this outer size stands centred on the primary screen,
// with its caption kept on it.
POINT CentredOrigin(int outerWidth, int outerHeight) {
    return POINT{std::max(0, (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2),
                 std::max(0, (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2)};
}

// The outer rectangle whose client area is width x height at dpi, centred.
RECT CentredFrame(int width, int height, UINT dpi) {
    const SIZE outer = Win32OuterSize(width, height, kStyle, dpi);
    const POINT origin = CentredOrigin(outer.cx, outer.cy);
    return RECT{origin.x, origin.y, origin.x + outer.cx, origin.y + outer.cy};
}

// Centred again once its outer size is what the frame really takes.
void CentreWindow(HWND window) {
    RECT outer{};
    if (!GetWindowRect(window, &outer)) return;
    const POINT origin = CentredOrigin(outer.right - outer.left, outer.bottom - outer.top);
    if (origin.x == outer.left && origin.y == outer.top) return;
    SetWindowPos(window, nullptr, origin.x, origin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int RefreshHz(HWND window) {
    HDC dc = GetDC(window);
    const int hz = dc ? GetDeviceCaps(dc, VREFRESH) : 0;
    if (dc) ReleaseDC(window, dc);
    // 0 and 1 stand for the hardware's default; some drivers report nonsense.
    return hz < 24 || hz > 500 ? kDefaultRefreshHz : hz;
}

// The frame's size for a DPI is the system's estimate; where the window
// really has another (a frame drawn for the old DPI, say, or Wine's frame
// for the system's DPI around a window on a monitor of another), the outer
// size is put right once so that the client area is exactly the picture's.
void FitClientArea(HWND window, int clientWidth, int clientHeight) {
    RECT client{}, outer{};
    if (!GetClientRect(window, &client) || !GetWindowRect(window, &outer)) return;
    const int moreWidth = clientWidth - (client.right - client.left);
    const int moreHeight = clientHeight - (client.bottom - client.top);
    if (moreWidth == 0 && moreHeight == 0) return;
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + moreWidth,
                 outer.bottom - outer.top + moreHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring Utf8ToWide(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

}  // namespace

bool BackendOpenWindow(int width, int height) {
    Win32WindowState& state = Win32Window();
    if (!RegisterWindowClass()) {
        LogLine("the window class cannot be registered (error %lu)", GetLastError());
        return false;
    }
    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const UINT dpi = Win32MonitorDpi(primary);
    const int scale = Win32ScaleFor(primary, dpi, kStyle, width, height);
    const int clientWidth = width * scale, clientHeight = height * scale;
    LogLine("scale %d from the primary monitor's %u dpi", scale, dpi);
    if (!Win32FrameStart(clientWidth, clientHeight)) {
        LogLine("no picture for the window can be made (error %lu)", GetLastError());
        return false;
    }
    state = Win32WindowState();
    state.pictureWidth = width;
    state.pictureHeight = height;
    const RECT frame = CentredFrame(clientWidth, clientHeight, dpi);
    state.window = CreateWindowExW(0, kWin32WindowClass, L"", kStyle, frame.left, frame.top,
                                   frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!state.window) {
        LogLine("the window cannot be created (error %lu)", GetLastError());
        return false;
    }
    FitClientArea(state.window, clientWidth, clientHeight);
    CentreWindow(state.window);
    // Keys are read as scan codes; an input method would only get in the way.
    ImmAssociateContext(state.window, nullptr);
    ShowWindow(state.window, SW_SHOWNORMAL);
    UpdateWindow(state.window);
    state.focused = GetFocus() == state.window;
    state.minimised = IsIconic(state.window) != 0;
    // No screen saver and no dark screen while the game runs.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    displayHeld = true;
    const int hz = RefreshHz(state.window);
    Win32PacerStart(hz);
    Win32XInputStart();
    LogLine("window open: %dx%d, %d frames a second", clientWidth, clientHeight, hz);
    return true;
}

void Win32DpiChanged(HWND window, UINT dpi, const RECT& suggested) {
    const Win32WindowState& state = Win32Window();
    if (state.pictureWidth <= 0) return;
    HMONITOR monitor = MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST);
    const int scale = Win32ScaleFor(monitor, dpi, kStyle, state.pictureWidth, state.pictureHeight);
    const SIZE outer =
        Win32OuterSize(state.pictureWidth * scale, state.pictureHeight * scale, kStyle, dpi);
    // Where Windows suggests, so that the window stays under the pointer
    // that dragged it; WM_SIZE then gives the picture its new size.
    SetWindowPos(window, nullptr, suggested.left, suggested.top, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    FitClientArea(window, state.pictureWidth * scale, state.pictureHeight * scale);
    LogLine("the window moved to a monitor of %u dpi: scale %d", dpi, scale);
}

// XInput is started with the window: it reads nothing from disk.
void BackendFirstPictureSent() {}

void BackendSetTitle(const char* utf8) {
    Win32WindowState& state = Win32Window();
    if (state.window && utf8) SetWindowTextW(state.window, Utf8ToWide(utf8).c_str());
}

void BackendClose() {
    Win32WindowState& state = Win32Window();
    if (state.window) DestroyWindow(state.window);
    state = Win32WindowState();
    Win32XInputStop();
    Win32FrameStop();
    Win32PacerStop();
    if (displayHeld) SetThreadExecutionState(ES_CONTINUOUS);
    displayHeld = false;
    if (classRegistered) UnregisterClassW(kWin32WindowClass, GetModuleHandleW(nullptr));
    classRegistered = false;
    Win32ReleaseInstance();
}
