// For the Wine window test: the kit's window told, while the kit holds an
// unchanging frame, that it now stands on a monitor of twice the DPI, as
// Windows tells a per-monitor aware program whose window is dragged there.
// The window must grow to twice the size and show the same frame enlarged,
// with no key to wake the hold. The frame: black, a white pixel at (1, 1)
// and a red one at (638, 478). Prints "client: WIDTHxHEIGHT" after the
// change; ends on Esc.
#include "kit/backends/win32_backend_state.h"
#include "platform/key_codes.h"
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr UINT kTwiceTheDpi = 192;
constexpr UINT kChangeAfterMs = 500;

void CALLBACK MoveToTwiceTheDpi(HWND window, UINT, UINT_PTR timer, DWORD) {
    KillTimer(window, timer);
    // Windows suggests where the window goes; the top left keeps the larger
    // window on the screen.
    RECT suggested{0, 0, 1300, 1000};
    SendMessageW(window, kWin32DpiChanged, MAKEWPARAM(kTwiceTheDpi, kTwiceTheDpi),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    GetClientRect(window, &client);
    std::printf("client: %ldx%ld\n", client.right - client.left, client.bottom - client.top);
    std::fflush(stdout);
}

}  // namespace

int main() {
    if (PlatformInit() != 0) return 1;
    SetWindowTitle("dpi-probe");
    SelectDrawTarget(kBackBuffer);
    HWND window = FindWindowW(kWin32WindowClass, nullptr);
    bool changeSet = false;
    // PumpMessages waits until the window is active, so the change comes
    // while the kit holds, not while it waits for the focus.
    while (PumpMessages() == 0 && !IsKeyDown(kKeyEscape)) {
        ClearTarget(nullptr);
        DrawLineSegment(1, 1, 2, 1, MakeColor(255, 255, 255), 1);
        DrawLineSegment(638, 478, 639, 478, MakeColor(255, 0, 0), 1);
        if (PresentFrame() != 0) break;
        if (!changeSet && window) {
            changeSet = SetTimer(window, 1, kChangeAfterMs, MoveToTwiceTheDpi) != 0;
        }
    }
    PlatformEnd();
    return 0;
}
