// A console's Ctrl+C, Ctrl+Break or close, and the end of the session, end
// the game as a closed window does. The console's come on a thread of
// their own: an event in every wait of the backend ends it at once.
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"

#include <atomic>

namespace {

HANDLE quitEvent = nullptr;
std::atomic<bool> caught{false};

BOOL WINAPI OnConsoleEvent(DWORD type) {
    switch (type) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: break;
        default: return FALSE;
    }
    caught = true;
    SetEvent(quitEvent);
    // After a close, logoff or shutdown the system ends the process as soon
    // as this returns; until then the game's thread shuts down in order and
    // its own end ends this thread too.
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void BackendCatchQuitSignals() {
    if (quitEvent) return;
    quitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool Win32QuitAsked() { return caught; }

HANDLE Win32QuitEvent() { return quitEvent; }
