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
    windowClass.lpszClassName = kWin32WindowClass;
    classRegistered = RegisterClassExW(&windowClass) != 0;
    return classRegistered;
}

// The outer rectangle whose client area is width x height, centred on the
// primary screen with its caption kept on it.
RECT CentredFrame(int width, int height) {
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, kStyle, FALSE);
    const int outerWidth = frame.right - frame.left;
    const int outerHeight = frame.bottom - frame.top;
    const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - outerWidth) / 2);
    const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - outerHeight) / 2);
    return RECT{x, y, x + outerWidth, y + outerHeight};
}

int RefreshHz(HWND window) {
    HDC dc = GetDC(window);
    const int hz = dc ? GetDeviceCaps(dc, VREFRESH) : 0;
    if (dc) ReleaseDC(window, dc);
    // 0 and 1 stand for the hardware's default; some drivers report nonsense.
    return hz < 24 || hz > 500 ? kDefaultRefreshHz : hz;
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

Win32WindowState& Win32Window() {
    static Win32WindowState state;
    return state;
}

bool BackendOpenWindow(int width, int height) {
    Win32WindowState& state = Win32Window();
    if (!RegisterWindowClass()) {
        LogLine("the window class cannot be registered (error %lu)", GetLastError());
        return false;
    }
    if (!Win32FrameStart(width, height)) {
        LogLine("no picture for the window can be made (error %lu)", GetLastError());
        return false;
    }
    state = Win32WindowState();
    const RECT frame = CentredFrame(width, height);
    state.window = CreateWindowExW(0, kWin32WindowClass, L"", kStyle, frame.left, frame.top,
                                   frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!state.window) {
        LogLine("the window cannot be created (error %lu)", GetLastError());
        return false;
    }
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
    LogLine("window open: %dx%d, %d frames a second", width, height, hz);
    return true;
}

void BackendSetTitle(const char* utf8) {
    Win32WindowState& state = Win32Window();
    if (state.window && utf8) SetWindowTextW(state.window, Utf8ToWide(utf8).c_str());
}

void BackendClose() {
    Win32WindowState& state = Win32Window();
    if (state.window) DestroyWindow(state.window);
    state = Win32WindowState();
    Win32FrameStop();
    Win32PacerStop();
    if (displayHeld) SetThreadExecutionState(ES_CONTINUOUS);
    displayHeld = false;
    if (classRegistered) UnregisterClassW(kWin32WindowClass, GetModuleHandleW(nullptr));
    classRegistered = false;
    Win32ReleaseInstance();
}
