// Window messages: closing, focus, minimising, painting, a new monitor's
// DPI; pumping and waiting.
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"

LRESULT CALLBACK Win32WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32WindowState& state = Win32Window();
    // System keys go on to DefWindowProc below, for Alt+F4 and Alt+Space.
    if (Win32KeyMessage(message, wParam, lParam) && message != WM_SYSKEYDOWN &&
        message != WM_SYSKEYUP)
        return 0;
    switch (message) {
        case WM_CLOSE:
            // The window stays until BackendClose: the game decides when to end.
            state.quit = true;
            return 0;
        case WM_SETFOCUS: state.focused = true; return 0;
        case WM_KILLFOCUS:
            state.focused = false;
            Win32ForgetKeys();
            return 0;
        case WM_SIZE:
            state.minimised = wParam == SIZE_MINIMIZED;
            // A kit that holds an unchanging frame sends nothing until told.
            if (!state.minimised && Win32FrameResize(LOWORD(lParam), HIWORD(lParam)))
                state.resized = true;
            return 0;
        case kWin32DpiChanged:
            Win32DpiChanged(window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            // The session ends, and the process with it, as soon as this
            // returns: the rest of the shutdown cannot wait for the game.
            if (wParam) KitEndWithoutBackend();
            return 0;
        case WM_ERASEBKGND: return 1;  // the frame covers it all
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (dc) Win32FramePaint(dc);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_SCREENSAVE:
                case SC_MONITORPOWER: return 0;
                case SC_KEYMENU:
                    // Alt or F10 alone would stop the game in the menu loop; Alt+Space
                    // still opens the system menu.
                    if (lParam == 0) return 0;
                    break;
                default: break;
            }
            break;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

BackendEvents BackendPollEvents() {
    Win32WindowState& state = Win32Window();
    MSG message;
    while (state.window && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            state.quit = true;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    BackendEvents events{};
    events.quit = state.quit || Win32QuitAsked() || !state.window;
    events.active = state.window && state.focused && !state.minimised;
    // WM_PAINT puts the last frame back by itself, but a resize leaves the
    // new picture black until the frame is sent again.
    events.exposed = state.resized;
    state.resized = false;
    return events;
}

void BackendWaitEvents(int timeoutMs) {
    if (!Win32Window().window) return;
    const DWORD timeout = timeoutMs == kBackendWaitForever ? INFINITE
                          : timeoutMs > 0                  ? static_cast<DWORD>(timeoutMs)
                                                           : 0;
    // The controllers' thread and a console's end wake the wait as a
    // message does.
    HANDLE wakers[2];
    DWORD count = 0;
    if (HANDLE controllers = Win32XInputWake()) wakers[count++] = controllers;
    if (HANDLE quit = Win32QuitEvent()) wakers[count++] = quit;
    MsgWaitForMultipleObjectsEx(count, count ? wakers : nullptr, timeout, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
}
