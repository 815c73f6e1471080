// Single copy: a window of our class means another copy is showing. A named
// mutex also catches one that is still starting; the system drops it when
// the process ends, however it ends.
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"

namespace {

HANDLE mutex = nullptr;

}  // namespace

bool BackendClaimInstance() {
    if (mutex) return true;
    if (FindWindowW(kWin32WindowClass, nullptr)) return false;
    HANDLE made = CreateMutexW(nullptr, FALSE, L"Local\\D123987X");
    if (made && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(made);
        return false;
    }
    // Without a mutex the window check has to do.
    mutex = made;
    return true;
}

void Win32ReleaseInstance() {
    if (mutex) CloseHandle(mutex);
    mutex = nullptr;
}
