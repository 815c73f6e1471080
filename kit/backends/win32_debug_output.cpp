// Log lines for a developer: the debugger, and standard error when the
// program was given one (a GUI program has no console of its own).
#include "kit/backend.h"
#include "kit/backends/win32_backend_state.h"
#include "kit/text_encoding.h"

#include <cstdio>
#include <string>

void BackendDebugOutput(const char* cp932Line) {
    // Wide, so that a debugger shows the Japanese whatever the system's
    // code page is.
    OutputDebugStringW((Cp932ToWide(cp932Line) + L"\n").c_str());
    std::fprintf(stderr, "%s\n", Cp932ToUtf8(cp932Line).c_str());
}
